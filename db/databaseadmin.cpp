/*
 * Creates, checks, renames, copies and drops the system's database: for SQLite as a file on disk,
 * for PostgreSQL through short-lived connections that are uniquely named and removed afterwards.
 * Most server work runs on the server's postgres maintenance database, while citext is added
 * inside the new database itself. Every method reports failure as false, with the text in an
 * optional error pointer. serverName, the configured name trimmed and lower-cased, is the form
 * under which a server database is created, looked up, renamed and dropped. Identifiers are quoted
 * because they cannot be bound, while values travel as bound parameters.
 */
#include "db/databaseadmin.h"

#include "db/connection.h"
#include "db/scramsecret.h"
#include "db/sqlitefileuse.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace db {

namespace {

// Stores the text only when the caller asked for it and always returns false, so a failure reads
// as return fail(...).
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Identifiers cannot be bound: quote them as PostgreSQL requires.
QString quoteIdentifier(const QString &name)
{
    // Doubling each embedded quote keeps a name as one identifier: a"b becomes "a""b".
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Runs fn with a short-lived connection to the server's maintenance database.
template <typename Fn>
bool withMaintenanceDb(const DbSettings &s, QString *error, Fn fn)
{
    // A fresh UUID in the name keeps admin connections from replacing one another in Qt's
    // connection registry.
    const QString name = QStringLiteral("vel_admin_") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setPassword(s.password);
        db.setDatabaseName(QStringLiteral("postgres"));
        db.setConnectOptions(postgresConnectOptions(s));
        // On a failed open, ok stays false and fn never runs; error holds the driver's text.
        if (!db.open())
            fail(error, db.lastError().text());
        else
            ok = fn(db);
        db.close();
    }
    // The QSqlDatabase handle in the inner block is destroyed before this call, so no copy of the
    // connection is still held when it is removed.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

}  // namespace

QString DatabaseAdmin::serverName() const
{
    return m_settings.database.trimmed().toLower();
}

bool DatabaseAdmin::exists(bool *found, QString *error) const
{
    *found = false;
    // For SQLite, existence is the file's alone: no connection is made and the check itself cannot
    // fail.
    if (m_settings.engine == Engine::Sqlite) {
        *found = QFileInfo::exists(m_settings.sqliteFile);
        return true;
    }
    return withMaintenanceDb(m_settings, error, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select 1 from pg_database where datname = :d"));
        // Compared with serverName, the lower-cased form createEmpty uses, so a name typed with
        // capitals still matches.
        q.bindValue(QStringLiteral(":d"), serverName());
        if (!q.exec())
            return fail(error, q.lastError().text());
        *found = q.next();
        return true;
    });
}

bool DatabaseAdmin::runOnMaintenanceDb(const QString &statement, QString *error) const
{
    return withMaintenanceDb(m_settings, error, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        if (!q.exec(statement))
            return fail(error, q.lastError().text());
        return true;
    });
}

bool DatabaseAdmin::loginRoleState(const QString &role, RoleState *state, QString *error) const
{
    if (m_settings.engine != Engine::Postgres)
        return fail(error, QStringLiteral("only a database server has login roles"));
    return withMaintenanceDb(m_settings, error, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        // No row gives Missing, a true rolsuper gives Superuser, anything else Exists.
        q.prepare(QStringLiteral("select rolsuper from pg_roles where rolname = :role"));
        q.bindValue(QStringLiteral(":role"), role.trimmed());
        if (!q.exec())
            return fail(error, q.lastError().text());
        *state = !q.next() ? RoleState::Missing : q.value(0).toBool() ? RoleState::Superuser : RoleState::Exists;
        return true;
    });
}

bool DatabaseAdmin::createLoginRole(const QString &role, const QString &password, bool changeExisting,
                                    QString *error) const
{
    if (m_settings.engine != Engine::Postgres)
        return fail(error, QStringLiteral("only a database server has login roles"));
    // Checked before connecting; the name is trimmed here and in every statement below, so
    // surrounding spaces never become part of the role.
    if (role.trimmed().isEmpty())
        return fail(error, QStringLiteral("the login name is empty"));
    return withMaintenanceDb(m_settings, error, [&](QSqlDatabase &db) {
        // A role's name and secret cannot be bound into CREATE ROLE itself:
        // they travel as bound session settings, and the server quotes them.
        // The role is looked at again in the same statement, so that one made
        // a superuser meanwhile is still left alone.
        QSqlQuery bind(db);
        bind.prepare(QStringLiteral("select set_config('velmora.role', :role, false), "
                                    "set_config('velmora.secret', :secret, false), "
                                    "set_config('velmora.change', :change, false)"));
        bind.bindValue(QStringLiteral(":role"), role.trimmed());
        // Only the result of ScramSecret::make is bound, never the password as typed.
        bind.bindValue(QStringLiteral(":secret"), ScramSecret::make(password));
        // The DO block compares this setting with 'yes', so only changeExisting lets an existing
        // non-superuser role be altered.
        bind.bindValue(QStringLiteral(":change"), changeExisting ? QStringLiteral("yes") : QStringLiteral("no"));
        if (!bind.exec())
            return fail(error, bind.lastError().text());
        QSqlQuery create(db);
        const bool created = create.exec(QStringLiteral(
            "DO $$ DECLARE existing record; BEGIN "
            "SELECT rolsuper INTO existing FROM pg_roles WHERE rolname = current_setting('velmora.role'); "
            "IF NOT FOUND THEN "
            "EXECUTE format('CREATE ROLE %I LOGIN CREATEDB PASSWORD %L', current_setting('velmora.role'), "
            "current_setting('velmora.secret')); "
            "ELSIF existing.rolsuper THEN "
            "RAISE EXCEPTION 'the role % is a superuser: it is not changed here', current_setting('velmora.role'); "
            "ELSIF current_setting('velmora.change') <> 'yes' THEN "
            "RAISE EXCEPTION 'the role % exists already', current_setting('velmora.role'); "
            "ELSE EXECUTE format('ALTER ROLE %I LOGIN CREATEDB PASSWORD %L', current_setting('velmora.role'), "
            "current_setting('velmora.secret')); END IF; END $$"));
        // The server's words without the statement it quotes as context.
        QString text = create.lastError().databaseText().section(QLatin1Char('\n'), 0, 0).trimmed();
        // When the error carries no database text, the driver's own message is used, again only
        // its first line.
        if (text.isEmpty())
            text = create.lastError().text().section(QLatin1Char('\n'), 0, 0).trimmed();
        // The secret setting is cleared whether or not the block succeeded, because a set_config
        // with false lasts for the whole session.
        QSqlQuery forget(db);
        forget.exec(QStringLiteral("select set_config('velmora.secret', '', false)"));
        return created || fail(error, text);
    });
}

bool DatabaseAdmin::createEmpty(QString *error) const
{
    // An empty name is refused before either engine is touched, SQLite included.
    if (serverName().isEmpty())
        return fail(error, QStringLiteral("database name is empty"));
    if (m_settings.engine == Engine::Sqlite) {
        // The file holds every record and the operators' passwords: only its
        // owner may read it, and a folder made for it is the owner's alone.
        const QFileInfo info(m_settings.sqliteFile);
        const QString folder = info.absolutePath();
        if (!QFileInfo(folder).isDir()) {
            // Parent folders are made with default permissions; only the last folder is made
            // owner-only.
            if (!QDir().mkpath(QFileInfo(folder).absolutePath())
                || !QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
                return fail(error, QStringLiteral("cannot create folder %1").arg(folder));
        }
        QFile file(m_settings.sqliteFile);
        // NewOnly fails when the file exists, so an existing database is never truncated; that
        // case is reported as such, other failures with the system's reason.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
            return fail(error, file.exists() ? QStringLiteral("%1 exists already").arg(m_settings.sqliteFile)
                                             : file.errorString());
        return true;
    }
    // Copying template0 with UTF8 gives a database whose encoding does not depend on what
    // template1 holds.
    if (!runOnMaintenanceDb(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0")
                                .arg(quoteIdentifier(serverName())),
                            error))
        return false;
    // citext is a trusted extension: the database owner may create it.
    const QString name = QStringLiteral("vel_ext_") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        // The extension must be created inside the new database, so this connection opens
        // serverName rather than the maintenance database.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(m_settings.host);
        db.setPort(m_settings.port);
        db.setUserName(m_settings.user);
        db.setPassword(m_settings.password);
        db.setDatabaseName(serverName());
        db.setConnectOptions(postgresConnectOptions(m_settings));
        if (!db.open()) {
            // The database already exists at this point; false is returned but nothing is dropped.
            fail(error, db.lastError().text());
        } else {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
            if (!ok)
                fail(error, q.lastError().text());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool DatabaseAdmin::moveAside(QString *newName, QString *error) const
{
    // The stamp makes the set-aside name differ from the live one and lets moved copies sort by
    // time.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    if (m_settings.engine == Engine::Sqlite) {
        // A client that has the file open would go on writing into the file set aside.
        if (SqliteFileUse::heldByAnotherProcess(m_settings.sqliteFile))
            return fail(error, QStringLiteral("%1 is open in another program").arg(m_settings.sqliteFile));
        QString target = m_settings.sqliteFile + QStringLiteral(".old_") + stamp;
        if (!QFile::rename(m_settings.sqliteFile, target))
            return fail(error, QStringLiteral("cannot rename %1").arg(m_settings.sqliteFile));
        // The write-ahead log belongs to the old file: take it along.
        for (const char *suffix : {"-wal", "-shm"}) {
            // The side files get the same suffixes after the new name, so they stay paired with
            // the moved file.
            const QString side = m_settings.sqliteFile + QLatin1String(suffix);
            if (QFile::exists(side))
                QFile::rename(side, target + QLatin1String(suffix));
        }
        if (newName)
            *newName = target;
        return true;
    }
    // On a server the database becomes serverName plus _old_ and the stamp; any refusal by the
    // server comes back in error.
    const QString target = serverName() + QStringLiteral("_old_") + stamp;
    if (!runOnMaintenanceDb(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                                .arg(quoteIdentifier(serverName()), quoteIdentifier(target)),
                            error))
        return false;
    if (newName)
        *newName = target;
    return true;
}

bool DatabaseAdmin::drop(QString *error) const
{
    if (m_settings.engine == Engine::Sqlite) {
        // The empty suffix removes the database file itself; files that are missing are passed
        // over, so this branch always reports success.
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(m_settings.sqliteFile + QLatin1String(suffix));
        return true;
    }
    // WITH (FORCE) ends other sessions on the database before dropping it; IF EXISTS lets a
    // missing database count as dropped.
    return runOnMaintenanceDb(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                                  .arg(quoteIdentifier(serverName())),
                              error);
}

bool DatabaseAdmin::databasesStartingWith(const QString &prefix, QList<ServerDatabase> *found, QString *error) const
{
    if (m_settings.engine != Engine::Postgres)
        return fail(error, QStringLiteral("only a database server has databases"));
    return withMaintenanceDb(m_settings, error, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        // left(datname, n) compares exactly the first n characters with the prefix, so no LIKE
        // wildcards need escaping; the second column tells whether any session is connected.
        q.prepare(QStringLiteral("select d.datname, exists (select 1 from pg_stat_activity a where a.datname = d.datname) "
                                 "from pg_database d where left(d.datname, :n) = :prefix order by d.datname"));
        q.bindValue(QStringLiteral(":n"), int(prefix.size()));
        q.bindValue(QStringLiteral(":prefix"), prefix);
        if (!q.exec())
            return fail(error, q.lastError().text());
        // Rows are appended, so found keeps whatever it held before.
        while (q.next())
            found->append({q.value(0).toString(), q.value(1).toBool()});
        return true;
    });
}

bool DatabaseAdmin::dropUnused(const QString &name, QString *error) const
{
    if (m_settings.engine != Engine::Postgres)
        return fail(error, QStringLiteral("only a database server has databases"));
    // Unlike drop, there is no FORCE: the server refuses a database that still has sessions.
    return runOnMaintenanceDb(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoteIdentifier(name)), error);
}

bool DatabaseAdmin::copyFrom(const DbSettings &source, QString *error) const
{
    if (m_settings.engine == Engine::Sqlite) {
        // Removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(m_settings.sqliteFile);
        if (!QFile::copy(source.sqliteFile, m_settings.sqliteFile))
            return fail(error, QStringLiteral("cannot copy %1").arg(source.sqliteFile));
        // The copy is made owner-only, like the file createEmpty makes.
        QFile::setPermissions(m_settings.sqliteFile, QFile::ReadOwner | QFile::WriteOwner);
        return true;
    }
    // On a server the copy is a new database with the source as its template, and the server
    // refuses while other sessions are connected to the source.
    return runOnMaintenanceDb(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2")
                                  .arg(quoteIdentifier(serverName()),
                                       quoteIdentifier(DatabaseAdmin(source).serverName())),
                              error);
}

}  // namespace db
