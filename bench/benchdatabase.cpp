/*
 * Sets up and tears down the database that velbench runs against. create() picks the settings (an
 * SQLite file in the temporary folder, a throwaway PostgreSQL server, or a database of its own on
 * the server a Config.ini names) and builds the schema with DatabaseBuilder. It then opens the
 * "velbench" connection, which db() and description() use. The destructor goes back the other way:
 * it closes and removes the connection, drops the database only once create() has built it, and
 * stops any throwaway server.
 */
#include "bench/benchdatabase.h"

#include "app/rules/appconfig.h"
#include "app/rules/databasebuilder.h"
#include "db/connection.h"
#include "db/databaseadmin.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>

namespace {

const QString kConnection = QStringLiteral("velbench");

}  // namespace

BenchDatabase::~BenchDatabase()
{
    // The connection is closed and removed before the drop, because PostgreSQL will not drop a
    // database that still has a session open on it.
    if (QSqlDatabase::contains(kConnection)) {
        QSqlDatabase::database(kConnection, false).close();
        QSqlDatabase::removeDatabase(kConnection);
    }
    if (m_created)
        db::DatabaseAdmin(m_settings).drop(nullptr);
    if (m_server)
        m_server->stop();
}

bool BenchDatabase::serverSettings(const QString &configFile, db::DbSettings *settings, QString *error)
{
    // The process id makes the name unique per run, e.g. velbench_4242, so two runs on the same
    // server do not meet.
    const QString name = QStringLiteral("velbench_%1").arg(QCoreApplication::applicationPid());
    if (configFile.isEmpty()) {
        m_server = std::make_unique<ThrowawayServer>();
        if (!m_server->start(error))
            return false;
        *settings = m_server->settings(name);
        m_where = QStringLiteral("throwaway server, fsync off");
        return true;
    }
    AppConfig config(configFile);
    if (!config.load(error) || !config.toDbSettings(settings, error))
        return false;
    if (settings->engine != db::Engine::Postgres) {
        *error = QStringLiteral("%1 names no PostgreSQL server").arg(configFile);
        return false;
    }
    // A database of its own beside the configured one, never that one itself.
    settings->database = name;
    m_where = QStringLiteral("server %1:%2").arg(settings->host).arg(settings->port);
    return true;
}

bool BenchDatabase::create(db::Engine engine, const QString &configFile, QString *error)
{
    if (engine == db::Engine::Sqlite) {
        // QTemporaryDir can fail to make its folder, and the SQLite file, the backup folder and
        // Config.ini all live in it.
        if (!m_folder.isValid()) {
            *error = QStringLiteral("no temporary folder: ") + m_folder.errorString();
            return false;
        }
        m_settings.engine = db::Engine::Sqlite;
        m_settings.database = QStringLiteral("velbench");
        // In the data folder of the Config.ini beside it, as the programs look for it.
        m_settings.sqliteFile = QDir(m_folder.path()).filePath(QStringLiteral("data/velbench.db"));
        m_where = QStringLiteral("file in a temporary folder");
    } else if (!serverSettings(configFile, &m_settings, error)) {
        return false;
    }
    // The backup folder lies inside the temporary folder, so it goes away with the object.
    if (!DatabaseBuilder::create(m_settings, QDir(m_folder.path()).filePath(QStringLiteral("backup")), error))
        return false;
    // Set only after the schema was built, so the destructor drops only a database this object
    // made.
    m_created = true;
    return db::openConnection(m_settings, kConnection, error);
}

QString BenchDatabase::writeConfig(QString *error) const
{
    return writeConfig(m_settings, error);
}

QString BenchDatabase::writeConfig(const db::DbSettings &settings, QString *error) const
{
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("Config.ini"));
    // An empty path tells the caller that writing failed, with the reason in error.
    return AppConfig::writeFor(settings, path, error) ? path : QString();
}

QSqlDatabase BenchDatabase::db() const
{
    return QSqlDatabase::database(kConnection, false);
}

QString BenchDatabase::description() const
{
    QSqlQuery q(db());
    const bool sqlite = m_settings.engine == db::Engine::Sqlite;
    QString version;
    // Only the first word of the version is kept, so a server_version of the form "X.Y (build
    // text)" reports "X.Y". When the query fails, the version stays empty and the rest of the line
    // is still printed.
    if (q.exec(sqlite ? QStringLiteral("select sqlite_version()") : QStringLiteral("show server_version")) && q.next())
        version = q.value(0).toString().section(QLatin1Char(' '), 0, 0);
    return QStringLiteral("%1 %2 (%3)").arg(sqlite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL"), version,
                                           m_where);
}
