#pragma once

#include "db/databaseadmin.h"
#include "db/tables.h"
#include "testdatabase.h"

#include <QDir>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

// Helpers of the backup and restore tests: a readable picture of every table
// of the system, some rows to change, and the restore client's arguments.
namespace restoretest {

// Every row of every permanent table, in F_ID order, one text a row.
inline QStringList snapshot(QSqlDatabase db = QSqlDatabase::database())
{
    QStringList rows;
    for (const db::TableDef &table : db::permanentTables()) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("select * from %1 order by F_ID").arg(table.name()))) {
            rows << table.name() + QStringLiteral(": ") + q.lastError().text();
            continue;
        }
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
            rows << table.name() + QStringLiteral(": ") + values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

inline bool run(const QString &sql)
{
    QSqlQuery q;
    if (!q.exec(sql)) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// Rows in several tables, as a working day leaves them.
inline bool addWorkingData()
{
    return run(QStringLiteral("insert into T_XQinfo(F_code, F_name) values('001', '东区')"))
           && run(QStringLiteral("insert into T_FCinfo(F_code, F_XQname) values('A-101', '东区')"))
           && run(QStringLiteral("insert into t_code(F_type, F_name) values('SKtype', '现金')"))
           && run(QStringLiteral("insert into T_pjJHrec(F_PJcode) values('P01')"));
}

// Changes after the backup: one added, one changed, one deleted.
inline bool changeData()
{
    return run(QStringLiteral("insert into T_FCinfo(F_code, F_XQname) values('A-102', '东区')"))
           && run(QStringLiteral("update T_XQinfo set F_name = '西区'"))
           && run(QStringLiteral("delete from t_code where F_name = '现金'"));
}

// The options that tell the restore client which database to work on.
inline QStringList engineArguments(const db::DbSettings &s)
{
    if (s.engine == db::Engine::Sqlite)
        return {QStringLiteral("--engine"), QStringLiteral("sqlite"), QStringLiteral("--file"), s.sqliteFile};
    return {QStringLiteral("--engine"), QStringLiteral("postgres"), QStringLiteral("--host"), s.host,
            QStringLiteral("--port"), QString::number(s.port), QStringLiteral("--database"), s.database,
            QStringLiteral("--user"), s.user, QStringLiteral("--password"), s.password};
}

inline QString restoreClient()
{
    return QDir(qEnvironmentVariable("VELMORA_BIN_DIR")).filePath(QStringLiteral("restoreclient"));
}

// Waits for a line starting with prefix from the process; false when it ended first.
inline bool waitForLine(QProcess &process, const QString &prefix, QString *line = nullptr)
{
    QString text;
    for (int i = 0; i < 600; ++i) {
        while (process.canReadLine()) {
            text = QString::fromUtf8(process.readLine()).trimmed();
            if (line)
                *line = text;
            if (text.startsWith(prefix))
                return true;
        }
        if (process.state() == QProcess::NotRunning && !process.canReadLine())
            return false;
        process.waitForReadyRead(100);
    }
    return false;
}

}  // namespace restoretest
