/*
 * Runs the velctl program as a separate process against a temporary SQLite database that a
 * Config.ini describes. It checks that the restore command refuses a plain text file and a restore
 * without --accept-data-loss, leaving the rows as they were, and then restores a real backup. The
 * database is built with DatabaseBuilder and seeded through short-lived named connections.
 * AutoBackup writes the backup between two inserts, so a successful restore visibly drops the
 * second row. areas() reads the area names back in ID order after each run.
 */
#include "app/autobackup.h"
#include "app/rules/databasebuilder.h"
#include "db/connection.h"
#include "maintenance/rules/databaserestore.h"
#include "maintenance/rules/restoreaccess.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// "velctl restore FILE" by "admin" on the database of a Config.ini: the same safe
// restore as the backup window, exit 0 when restored, 1 with the reason when
// the file is refused.
class TestVelctlRestore : public QObject {
    Q_OBJECT

private slots:
    void restoresAndRefuses();

private:
    // exitCode stays -1 and output empty when velctl does not finish within the timeout, so a hung
    // process fails both the exit-code checks for 0 and for 1.
    struct Run {
        int exitCode = -1;
        QString output;
    };
    static Run velctl(const QStringList &arguments);
    static QStringList areas(const db::DbSettings &settings);
};

TestVelctlRestore::Run TestVelctlRestore::velctl(const QStringList &arguments)
{
    // As "admin", whose password is empty, with the backup window's access code.
    QProcess p;
    p.start(qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/velctl"),
            arguments
                + QStringList{QStringLiteral("--operator"), QStringLiteral("admin"), QStringLiteral("--password-stdin"),
                              QStringLiteral("--access-code"), QStringLiteral("528463")});
    // The single newline is the empty password read by --password-stdin. Closing the write channel
    // then ends velctl's input, so it cannot wait for more.
    p.write("\n");
    p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        return {};
    // Standard output and error are joined, so the refusal reason is found whichever stream velctl
    // writes it to.
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

QStringList TestVelctlRestore::areas(const db::DbSettings &settings)
{
    QStringList names;
    QString error;
    {
        // On a failed open, the error text is returned as the only name, so the list comparison in
        // the test prints the reason instead of silently differing.
        if (!db::openConnection(settings, QStringLiteral("look"), &error))
            return {error};
        // The query lives inside the inner block so it is destroyed before removeDatabase below;
        // otherwise Qt warns that the connection is still in use.
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("look")));
        q.exec(QStringLiteral("select F_name from T_XQinfo order by F_ID"));
        while (q.next())
            names << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
    return names;
}

void TestVelctlRestore::restoresAndRefuses()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString config = folder.filePath(QStringLiteral("Config.ini"));
    QFile ini(config);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The file velctl reads through --config: the sqlite driver and the database name "estate",
    // matching the settings the test's own connections use below.
    ini.write("[DBconn]\ndriver=sqlite\nDatabase=estate\n");
    ini.close();

    db::DbSettings settings;
    settings.engine = db::Engine::Sqlite;
    settings.database = QStringLiteral("estate");
    settings.sqliteFile = folder.filePath(QStringLiteral("data/estate.db"));
    QString error;
    // Creates the schema in data/estate.db with data/backup as its backup folder, which is where
    // the safety copy is later expected.
    QVERIFY2(DatabaseBuilder::create(settings, folder.filePath(QStringLiteral("data/backup")), &error), qPrintable(error));
    // Opens and removes a named connection for each statement, so the test holds no open
    // connection to the database file while velctl works on it.
    const auto exec = [&](const QString &sql) {
        {
            QVERIFY(db::openConnection(settings, QStringLiteral("write"), &error));
            QSqlQuery q(QSqlDatabase::database(QStringLiteral("write")));
            QVERIFY(q.exec(sql));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("write"));
    };
    exec(QStringLiteral("insert into T_XQinfo(F_code, F_name) values('001', '东区')"));
    const QString backup = folder.filePath(QStringLiteral("dp20260101.back"));
    // The backup is taken between the two inserts, so it holds only the first area. A refused
    // restore must leave both areas; a real restore leaves only the first.
    QVERIFY2(AutoBackup::writeBackupFile(settings, backup, &error), qPrintable(error));
    exec(QStringLiteral("insert into T_XQinfo(F_code, F_name) values('002', '西区')"));

    const QString text = folder.filePath(QStringLiteral("notes.back"));
    QFile notes(text);
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("not a backup");
    notes.close();
    // A file with the .back ending but plain text content must be refused with exit 1 and
    // DatabaseRestore::kNotABackup, even though data loss is accepted.
    const Run refused =
        velctl({QStringLiteral("restore"), text, QStringLiteral("--accept-data-loss"), QStringLiteral("--config"), config});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.output.contains(DatabaseRestore::kNotABackup), qPrintable(refused.output));
    QCOMPARE(areas(settings), (QStringList{QStringLiteral("东区"), QStringLiteral("西区")}));

    // The data lost since the backup must be accepted, as the window asks.
    const Run unasked = velctl({QStringLiteral("restore"), backup, QStringLiteral("--config"), config});
    QCOMPARE(unasked.exitCode, 1);
    QVERIFY2(unasked.output.contains(RestoreAccess::dataLossQuestion()), qPrintable(unasked.output));
    QCOMPARE(areas(settings), (QStringList{QStringLiteral("东区"), QStringLiteral("西区")}));

    const Run restored = velctl({QStringLiteral("restore"), backup, QStringLiteral("--accept-data-loss"),
                                 QStringLiteral("--config"), config});
    // With the loss accepted, the real backup is restored: exit 0, and the area inserted after the
    // backup is gone.
    QCOMPARE(restored.exitCode, 0);
    QCOMPARE(areas(settings), QStringList{QStringLiteral("东区")});
    // The safety copy lies in the backup folder.
    QCOMPARE(QDir(folder.filePath(QStringLiteral("data/backup")))
                 .entryList({QStringLiteral("dp*_before_restore.back")}, QDir::Files)
                 .size(),
             1);
}

QTEST_MAIN(TestVelctlRestore)
#include "tst_velctlrestore.moc"
