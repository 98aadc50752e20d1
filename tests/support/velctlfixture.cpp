#include "velctlfixture.h"

#include "frozenfixture.h"
#include "testdatabase.h"

#include "app/rules/databasebuilder.h"
#include "app/rules/appconfig.h"
#include "db/connection.h"
#include "db/databaseadmin.h"

#include <QDir>
#include <QProcess>

VelctlFixture::VelctlFixture(int frozenVersion)
{
    if (!m_folder.isValid())
        return;
    m_settings = TestDatabase::newDatabaseSettings(QStringLiteral("ctl"));
    const QString dataFolder = QDir(m_folder.path()).filePath(QStringLiteral("data"));
    if (m_settings.engine == db::Engine::Sqlite)
        m_settings.sqliteFile = QDir(dataFolder).filePath(m_settings.database.toLower() + QStringLiteral(".db"));
    QString error;
    const bool made = frozenVersion > 0 ? frozenfixture::load(frozenVersion, m_settings, &error)
                                        : DatabaseBuilder::create(m_settings, backupFolder(), &error);
    if (!made) {
        qWarning("cannot create the database: %s", qPrintable(error));
        return;
    }
    m_settings.sslMode = QStringLiteral("disable");
    if (!AppConfig::writeFor(m_settings, configPath(), &error)) {
        qWarning("%s", qPrintable(error));
        return;
    }
    m_connection = QStringLiteral("velctl_fixture");
    m_valid = db::openConnection(m_settings, m_connection, &error);
    if (!m_valid)
        qWarning("cannot open the database: %s", qPrintable(error));
}

VelctlFixture::~VelctlFixture()
{
    if (!m_connection.isEmpty()) {
        QSqlDatabase::database(m_connection).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
    if (m_settings.engine == db::Engine::Postgres)
        db::DatabaseAdmin(m_settings).drop(nullptr);
}

void VelctlFixture::disconnect()
{
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

bool VelctlFixture::reconnect()
{
    QString error;
    return db::openConnection(m_settings, m_connection, &error);
}

QString VelctlFixture::configPath() const
{
    return QDir(m_folder.path()).filePath(QStringLiteral("Config.ini"));
}

QSqlDatabase VelctlFixture::db() const
{
    return QSqlDatabase::database(m_connection);
}

QString VelctlFixture::backupFolder() const
{
    return QDir(m_folder.path()).filePath(QStringLiteral("data/backup"));
}

VelctlFixture::Run VelctlFixture::velctl(const QStringList &arguments) const
{
    return runProgram(QStringLiteral("velctl"), arguments);
}

VelctlFixture::Run VelctlFixture::velconf(const QStringList &arguments) const
{
    return runProgram(QStringLiteral("velconf"), arguments);
}

VelctlFixture::Run VelctlFixture::runProgram(const QString &name, const QStringList &arguments) const
{
    QProcess p;
    p.start(qEnvironmentVariable("VELMORA_BIN_DIR") + QLatin1Char('/') + name,
            arguments + QStringList{QStringLiteral("--config"), configPath()});
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}
