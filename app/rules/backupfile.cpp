#include "app/rules/backupfile.h"

#include "app/rules/filereplacement.h"
#include "db/databaseadmin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Which pg_dump writes the copies.
QString pgDumpProgram(const BackupOptions &options)
{
    return options.pgDumpProgram.isEmpty() ? BackupFile::findPgDump() : options.pgDumpProgram;
}

// pg_dump takes its connection from the environment: the password never shows
// in the process list, and a database name is never read as a connection string.
bool dumpPostgres(const db::DbSettings &settings, const QString &file, const BackupOptions &options,
                  QString *error)
{
    const QString exe = pgDumpProgram(options);
    if (exe.isEmpty()) {
        *error = QStringLiteral("pg_dump not found");
        return false;
    }
    const QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--file=") + file,
                           QStringLiteral("--no-password"),
                           QStringLiteral("--lock-wait-timeout=%1").arg(qMax(1, options.timeLimitMs))};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), settings.host);
    env.insert(QStringLiteral("PGPORT"), QString::number(settings.port));
    env.insert(QStringLiteral("PGUSER"), settings.user);
    env.insert(QStringLiteral("PGDATABASE"), db::DatabaseAdmin(settings).serverName());
    env.insert(QStringLiteral("PGPASSWORD"), settings.password);
    env.insert(QStringLiteral("PGSSLMODE"),
               db::isValidSslMode(settings.sslMode) ? settings.sslMode : QStringLiteral("prefer"));
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    return BackupJob(options.timeLimitMs).runProgram(exe, args, env, error);
}

// A finished copy starts with its format's signature; anything else (an empty
// or cut-off file) must not replace a good backup.
bool looksComplete(const QString &file, db::Engine engine, QString *error)
{
    QFile f(file);
    const QByteArray signature = engine == db::Engine::Sqlite ? QByteArray("SQLite format 3", 16)
                                                              : QByteArray("PGDMP");
    if (f.open(QIODevice::ReadOnly) && f.read(signature.size()) == signature)
        return true;
    *error = QStringLiteral("%1 is not a complete backup").arg(file);
    return false;
}

}  // namespace

QString BackupFile::findPgDump()
{
    QString exe = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
    if (!exe.isEmpty())
        return exe;
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList entries = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    std::sort(entries.begin(), entries.end(),
              [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &v : entries) {
        const QString candidate = versions.filePath(v + QStringLiteral("/bin/pg_dump"));
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return QString();
}


bool BackupFile::write(const db::DbSettings &settings, const QString &file, QString *error,
                       const BackupOptions &options)
{
    QString localError;
    QString &err = error ? *error : localError;
    FileReplacement target(file);
    if (!target.isValid()) {
        err = target.errorString();
        return false;
    }
    const QString tempName = target.temporaryPath();
    const bool done = settings.engine == db::Engine::Sqlite
                          ? BackupJob(options.timeLimitMs).copySqlite(settings.sqliteFile, tempName, &err)
                          : dumpPostgres(settings, tempName, options, &err);
    // Said while the cut-off copy still takes up the space: a full disk is named as such.
    if (!done || !looksComplete(tempName, settings.engine, &err)) {
        err = target.failure(err);
        return false;
    }
    if (!target.commit()) {
        err = target.errorString();
        return false;
    }
    return true;
}
