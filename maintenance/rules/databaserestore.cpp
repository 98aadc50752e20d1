#include "maintenance/rules/databaserestore.h"

#include "db/connection.h"
#include "db/databaseadmin.h"
#include "db/upgrade/schemahistory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

const QString DatabaseRestore::kNotABackup = QStringLiteral("所选文件不是本系统的备份文件，数据库没有改变。");
const QString DatabaseRestore::kIncomplete = QStringLiteral("备份文件已损坏或不完整，数据库没有改变。");
const QString DatabaseRestore::kInUse =
    QStringLiteral("数据库正在被使用！请确定已关闭其它使用该数据库程序！");
const QString DatabaseRestore::kOtherSessions = QStringLiteral("还有其它客户端连接着数据库，数据库没有改变。");

namespace {

const char kSqliteSignature[] = "SQLite format 3";   // with its terminating zero: 16 bytes
const QByteArray kPgSignature("PGDMP");

QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

QString uniqueName(const char *prefix)
{
    return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::Id128);
}

bool startsWith(const QString &file, const QByteArray &signature)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(signature.size()) == signature;
}

// Flushes a file, or a folder's entries, to the disk.
void syncToDisk(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Whether another process holds a POSIX lock on a byte range of the file.
// Must not be called while this process has the file open through SQLite:
// closing any descriptor of a file drops all the process's locks on it.
bool lockedByOtherProcess(const QString &file, off_t start, off_t length)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe;
    std::memset(&probe, 0, sizeof probe);
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = length;
    const bool held = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// Runs a program to its end; error gets its complaint.
bool runProgram(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
                QString *output, QString *error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted()) {
        *error = program + QStringLiteral(": ") + process.errorString();
        return false;
    }
    process.waitForFinished(-1);
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        if (error->isEmpty())
            *error = QStringLiteral("%1 ended with code %2").arg(QFileInfo(program).fileName()).arg(process.exitCode());
        return false;
    }
    return true;
}

QProcessEnvironment pgEnvironment(const db::DbSettings &s, const QString &database)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), s.host);
    env.insert(QStringLiteral("PGPORT"), QString::number(s.port));
    env.insert(QStringLiteral("PGUSER"), s.user);
    env.insert(QStringLiteral("PGDATABASE"), database);
    env.insert(QStringLiteral("PGPASSWORD"), s.password);
    env.insert(QStringLiteral("PGSSLMODE"), db::isValidSslMode(s.sslMode) ? s.sslMode : QStringLiteral("prefer"));
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    return env;
}

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Runs fn on a short-lived connection of this thread; false when it cannot open.
template <typename Fn>
bool withConnection(const db::DbSettings &settings, QString *error, Fn fn)
{
    const QString name = uniqueName("vel_restore_");
    bool ok = false;
    {
        QSqlDatabase db;
        if (settings.engine == db::Engine::Sqlite) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(settings.sqliteFile);
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(settings.host);
            db.setPort(settings.port);
            db.setUserName(settings.user);
            db.setPassword(settings.password);
            db.setDatabaseName(settings.database);
            db.setConnectOptions(db::postgresConnectOptions(settings));
        }
        if (!db.open())
            *error = db.lastError().text();
        else
            ok = fn(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The tables every version of the system has had: a backup made before an
// upgrade restores too, and the next start offers to upgrade it again.
QStringList systemTableNames()
{
    QStringList names;
    for (const db::FrozenTable &table : db::frozenSchema(1))
        names << table.name.toLower();
    return names;
}

}  // namespace

DatabaseRestore::DatabaseRestore(const db::DbSettings &settings, const QString &safetyFolder)
    : m_settings(settings), m_safetyFolder(safetyFolder)
{
}

void DatabaseRestore::setPgTools(const QString &pgDump, const QString &pgRestore)
{
    m_pgDump = pgDump;
    m_pgRestore = pgRestore;
}

void DatabaseRestore::report(Step step) const
{
    if (m_progress)
        m_progress(step);
}

QString DatabaseRestore::pgTool(const QString &name) const
{
    const QString &given = name == QLatin1String("pg_dump") ? m_pgDump : m_pgRestore;
    if (!given.isEmpty())
        return given;
    QString exe = QStandardPaths::findExecutable(name);
    if (!exe.isEmpty())
        return exe;
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList entries = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(entries.begin(), entries.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &v : entries) {
        const QString candidate = versions.filePath(v + QStringLiteral("/bin/") + name);
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return name;
}

bool DatabaseRestore::check(const QString &file, QString *reason) const
{
    report(Step::Checking);
    if (m_settings.engine == db::Engine::Postgres)
        return checkPostgres(file, reason);
    const QString copy = QFileInfo(m_settings.sqliteFile).absoluteDir().filePath(
        QStringLiteral(".restorecheck-%1.tmp").arg(QUuid::createUuid().toString(QUuid::Id128)));
    const bool ok = checkSqlite(file, copy, reason);
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(copy + QLatin1String(suffix));
    return ok;
}

// Checks a copy of the file, so that the backup itself is never opened for writing.
bool DatabaseRestore::checkSqlite(const QString &file, const QString &copy, QString *reason) const
{
    if (!startsWith(file, QByteArray(kSqliteSignature, sizeof kSqliteSignature))) {
        *reason = kNotABackup;
        return false;
    }
    if (!QFile::copy(file, copy)) {
        *reason = QStringLiteral("无法复制备份文件 %1").arg(file);
        return false;
    }
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    db::DbSettings settings = m_settings;
    settings.sqliteFile = copy;
    QString error;
    QStringList tables;
    bool intact = false;
    const bool opened = withConnection(settings, &error, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next())
            return false;
        intact = q.value(0).toString() == QLatin1String("ok") && !q.next();
        q.finish();
        if (!q.exec(QStringLiteral("select name from sqlite_master where type = 'table'")))
            return false;
        while (q.next())
            tables << q.value(0).toString().toLower();
        return true;
    });
    if (!opened || !intact) {
        *reason = kIncomplete;
        return false;
    }
    for (const QString &table : systemTableNames()) {
        if (!tables.contains(table)) {
            *reason = kNotABackup;
            return false;
        }
    }
    return true;
}

bool DatabaseRestore::checkPostgres(const QString &file, QString *reason) const
{
    if (!startsWith(file, kPgSignature)) {
        *reason = kNotABackup;
        return false;
    }
    const QProcessEnvironment env = pgEnvironment(m_settings, db::DatabaseAdmin(m_settings).serverName());
    QString list;
    QString error;
    if (!runProgram(pgTool(QStringLiteral("pg_restore")), {QStringLiteral("--list"), file}, env, &list, &error)) {
        *reason = kIncomplete;
        return false;
    }
    for (const QString &table : systemTableNames()) {
        const QRegularExpression entry(QStringLiteral("\\bTABLE \\S+ %1\\b").arg(QRegularExpression::escape(table)));
        if (!entry.match(list).hasMatch()) {
            *reason = kNotABackup;
            return false;
        }
    }
    // Reading the whole file finds one that was cut off after its table of contents.
    if (!runProgram(pgTool(QStringLiteral("pg_restore")), {QStringLiteral("--file=/dev/null"), file}, env, nullptr,
                    &error)) {
        *reason = kIncomplete;
        return false;
    }
    return true;
}

bool DatabaseRestore::heldByAnotherProcess() const
{
    if (m_settings.engine != db::Engine::Sqlite)
        return false;
    // SQLite's lock bytes of the database file, and the byte of the WAL index
    // that every connection holds while it has the database open.
    const off_t pendingByte = 0x40000000;
    return lockedByOtherProcess(m_settings.sqliteFile, pendingByte, 512)
           || lockedByOtherProcess(m_settings.sqliteFile + QStringLiteral("-shm"), 120, 9);
}

int DatabaseRestore::backendPid(const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen() || db.driverName() != QLatin1String("QPSQL"))
        return 0;
    QSqlQuery q(db);
    return q.exec(QStringLiteral("select pg_backend_pid()")) && q.next() ? q.value(0).toInt() : 0;
}

int DatabaseRestore::otherSessions(const QList<int> &ownPids) const
{
    if (m_settings.engine != db::Engine::Postgres)
        return 0;
    // A server process whose client has just disconnected (ours, or pg_dump's
    // a moment ago) stays listed until it has finished exiting; give such
    // sessions a moment to go before counting them as other clients.
    constexpr int kSettleTries = 20;
    constexpr int kSettleStepMs = 100;
    int count = -1;
    QString error;
    withConnection(m_settings, &error, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        for (int attempt = 0; attempt < kSettleTries; ++attempt) {
            if (attempt > 0)
                QThread::msleep(kSettleStepMs);
            if (!q.exec(QStringLiteral("select pid from pg_stat_activity "
                                       "where datname = current_database() and pid <> pg_backend_pid()")))
                return false;
            count = 0;
            while (q.next()) {
                if (!ownPids.contains(q.value(0).toInt()))
                    ++count;
            }
            if (count == 0)
                break;
        }
        return true;
    });
    return count;
}

bool DatabaseRestore::writeSafetyCopy(QString *path, QString *reason) const
{
    report(Step::SafetyCopy);
    if (!QDir().mkpath(m_safetyFolder)) {
        *reason = QStringLiteral("目录 %1 创建失败,请检测路径是否合法!").arg(m_safetyFolder);
        return false;
    }
    *path = QDir(m_safetyFolder).filePath(QStringLiteral("dp%1_before_restore.back").arg(stamp()));
    const QString temp = *path + QStringLiteral(".tmp");
    QString error;
    bool ok;
    if (m_settings.engine == db::Engine::Sqlite) {
        ok = withConnection(m_settings, &error, [&](QSqlDatabase &db) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("VACUUM INTO :file"));
            q.bindValue(QStringLiteral(":file"), temp);
            if (!q.exec())
                error = q.lastError().text();
            return error.isEmpty();
        });
    } else {
        ok = runProgram(pgTool(QStringLiteral("pg_dump")),
                        {QStringLiteral("--format=custom"), QStringLiteral("--file=") + temp, QStringLiteral("--no-password")},
                        pgEnvironment(m_settings, db::DatabaseAdmin(m_settings).serverName()), nullptr, &error);
    }
    if (ok) {
        syncToDisk(temp);
        ok = QFile::rename(temp, *path);
    }
    if (!ok) {
        QFile::remove(temp);
        *reason = QStringLiteral("无法保存当前数据库的安全副本，数据库没有改变。") + error;
    }
    return ok;
}

bool DatabaseRestore::restore(const QString &file, bool endOtherSessions, QString *reason, QString *safetyCopy,
                              QString *keptAside)
{
    QString localReason;
    QString &why = reason ? *reason : localReason;
    if (m_settings.engine == db::Engine::Sqlite && heldByAnotherProcess()) {
        why = kInUse;
        return false;
    }
    if (!check(file, &why))
        return false;
    if (m_settings.engine == db::Engine::Postgres && !endOtherSessions && otherSessions() > 0) {
        why = kOtherSessions;
        return false;
    }
    QString copy;
    if (!writeSafetyCopy(&copy, &why))
        return false;
    if (safetyCopy)
        *safetyCopy = copy;
    const bool ok = m_settings.engine == db::Engine::Sqlite ? restoreSqlite(file, &why, keptAside)
                                                            : restorePostgres(file, endOtherSessions, &why, keptAside);
    if (ok)
        report(Step::Done);
    return ok;
}

bool DatabaseRestore::restoreSqlite(const QString &file, QString *reason, QString *keptAside)
{
    report(Step::Restoring);
    const QString target = m_settings.sqliteFile;
    const QString fresh = target + QStringLiteral(".restore-%1.tmp").arg(stamp());
    // The copy that takes the database's place is checked once more as it lies on the disk.
    if (!checkSqlite(file, fresh, reason)) {
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(fresh + QLatin1String(suffix));
        return false;
    }
    syncToDisk(fresh);

    report(Step::Switching);
    // Everything written so far goes from the write-ahead log into the file,
    // so that the file set aside is the whole old database.
    QString error;
    withConnection(m_settings, &error, [](QSqlDatabase &db) {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    });
    if (heldByAnotherProcess() || QFileInfo(target + QStringLiteral("-wal")).size() > 0) {
        QFile::remove(fresh);
        *reason = kInUse;
        return false;
    }
    const QString aside = target + QStringLiteral(".old_") + stamp();
    if (::link(QFile::encodeName(target).constData(), QFile::encodeName(aside).constData()) != 0
        && !QFile::copy(target, aside)) {
        QFile::remove(fresh);
        *reason = QStringLiteral("无法保留原数据库 %1").arg(target);
        return false;
    }
    for (const char *suffix : {"-wal", "-shm"})
        QFile::remove(target + QLatin1String(suffix));
    // One rename puts the restored file in place: the configured name holds
    // either the old database or the restored one, whatever happens.
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(target).constData()) != 0) {
        *reason = QStringLiteral("cannot rename %1: %2").arg(fresh, QString::fromLocal8Bit(strerror(errno)));
        QFile::remove(fresh);
        return false;
    }
    syncToDisk(QFileInfo(target).absolutePath());
    if (keptAside)
        *keptAside = aside;
    return true;
}

bool DatabaseRestore::restorePostgres(const QString &file, bool endOtherSessions, QString *reason,
                                      QString *keptAside)
{
    report(Step::Restoring);
    const db::DatabaseAdmin current(m_settings);
    const QString name = current.serverName();
    const QString suffix = stamp();
    db::DbSettings fresh = m_settings;
    fresh.database = name + QStringLiteral("_restore_") + suffix;
    const db::DatabaseAdmin freshAdmin(fresh);
    QString error;
    if (!freshAdmin.createEmpty(&error)) {
        *reason = error;
        return false;
    }
    if (!runProgram(pgTool(QStringLiteral("pg_restore")),
                    {QStringLiteral("--no-owner"), QStringLiteral("--no-acl"), QStringLiteral("--exit-on-error"),
                     QStringLiteral("--single-transaction"), QStringLiteral("--dbname=") + freshAdmin.serverName(),
                     file},
                    pgEnvironment(m_settings, freshAdmin.serverName()), nullptr, &error)) {
        freshAdmin.drop(nullptr);
        *reason = kIncomplete + QLatin1Char('\n') + error;
        return false;
    }

    report(Step::Switching);
    const QString aside = name + QStringLiteral("_old_") + suffix;
    db::DbSettings maintenance = m_settings;
    maintenance.database = QStringLiteral("postgres");
    bool switched = false;
    // A client may connect again between ending its session and the rename:
    // a few attempts, each ending the sessions anew.
    for (int attempt = 0; attempt < 5 && !switched; ++attempt) {
        withConnection(maintenance, &error, [&](QSqlDatabase &db) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select count(*) from pg_stat_activity where datname = :d"));
            q.bindValue(QStringLiteral(":d"), name);
            if (q.exec() && q.next() && q.value(0).toInt() > 0) {
                if (!endOtherSessions) {
                    error = kOtherSessions;
                    return false;
                }
                q.prepare(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                         "where datname = :d and pid <> pg_backend_pid()"));
                q.bindValue(QStringLiteral(":d"), name);
                q.exec();
            }
            // Both renames in one transaction: the configured name changes
            // from the old database to the restored one in one step.
            if (!db.transaction())
                return false;
            QSqlQuery rename(db);
            if (rename.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                                .arg(quoteIdentifier(name), quoteIdentifier(aside)))
                && rename.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                                   .arg(quoteIdentifier(freshAdmin.serverName()), quoteIdentifier(name)))
                && db.commit()) {
                switched = true;
                return true;
            }
            error = rename.lastError().text();
            db.rollback();
            return false;
        });
        if (!switched && error == kOtherSessions)
            break;
        if (!switched)
            QThread::msleep(200);
    }
    if (!switched) {
        freshAdmin.drop(nullptr);
        *reason = error == kOtherSessions ? kOtherSessions : kInUse + QLatin1Char('\n') + error;
        return false;
    }
    if (keptAside)
        *keptAside = aside;
    return true;
}
