#include "app/rules/startup.h"

#include "app/rules/databasebuilder.h"
#include "app/rules/databaseupgrade.h"
#include "app/rules/messages.h"
#include "app/rules/programfolders.h"
#include "db/connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

const QString Startup::kStarting = QStringLiteral("系统正在启动，请稍候 .....");
const QString Startup::kConnecting = QStringLiteral("正在连接数据库 .....");
const QString Startup::kConnected = QStringLiteral("连接成功，正在登录 ...");
const QString Startup::kLoggingIn = QStringLiteral("连接成功，正在登录 .....");
const QString Startup::kConfigError = QStringLiteral("配置文件不存在或出错，请先配置系统！");
const QString Startup::kOfferSetup = QStringLiteral("数据连接失败，是否要安装配置数据库？");
const QString Startup::kSetupProgram = QStringLiteral("velconf");
const QString Startup::kCreatedDatabase =
    QStringLiteral("已创建新的数据库：%1\n系统管理员 admin 尚未设置密码，请登录后尽快修改密码。");

Startup::Startup(const QString &configPath, const QString &programFolder)
    : m_config(configPath, AppConfig::Program::Client),
      m_programFolder(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder),
      m_startProgram([](const QString &program, const QStringList &arguments) {
          return QProcess::startDetached(program, arguments);
      }),
      m_longWork([](const QString &, const std::function<bool()> &work) { return work(); })
{
}

void Startup::status(const QString &text)
{
    if (m_statusLine)
        m_statusLine(text);
}

bool Startup::connectDatabase()
{
    m_connected = false;
    m_lastError.clear();

    QString error;
    if (!m_config.load(&error) || !m_config.toDbSettings(&m_settings, &error)) {
        m_lastError = error;
        // No message box may hide behind the splash window.
        if (m_closeSplash)
            m_closeSplash();
        ShowMess(kConfigError, MessWarning);
        return false;
    }
    m_databaseName = m_config.database();

    // A blank name never reaches a server.
    if (m_settings.database.trimmed().isEmpty())
        return failConnection(QStringLiteral("database name is empty"));

    status(kConnecting);
    if (m_settings.engine == db::Engine::Sqlite && !prepareEmbeddedDatabase())
        return false;
    if (!db::openConnection(m_settings, m_connectionName, &error))
        return failConnection(error);
    if (!meetSchema())
        return false;

    m_connected = true;
    status(kConnected);
    return true;
}

// The embedded database needs no set-up: on the very first start, when the
// data folder holds no database at all, it is created in that folder and
// the user is told so. A missing file in a folder that has databases is a
// mistyped name or a moved folder: it is reported like any failed connection
// instead of opening an empty database whose admin has no password. A server
// database is only ever created by the setup tool.
bool Startup::prepareEmbeddedDatabase()
{
    if (m_settings.sqliteFile.isEmpty())
        return failConnection(QStringLiteral("\"%1\" cannot be a database file name").arg(m_databaseName));
    if (QFileInfo::exists(m_settings.sqliteFile))
        return true;
    const QFileInfo file(m_settings.sqliteFile);
    if (!file.dir().entryList({QStringLiteral("*.db")}, QDir::Files).isEmpty())
        return failConnection(QStringLiteral("database file %1 does not exist").arg(m_settings.sqliteFile));
    QString error;
    if (!DatabaseBuilder::create(m_settings, m_config.backupFolder(), &error))
        return failConnection(error);
    m_createdDatabase = true;
    if (m_closeSplash)
        m_closeSplash();
    ShowMess(kCreatedDatabase.arg(QDir::toNativeSeparators(m_settings.sqliteFile)), MessInformation);
    return true;
}

bool Startup::failConnection(const QString &reason)
{
    m_connected = false;
    m_lastError = reason;
    if (m_closeSplash)
        m_closeSplash();
    if (ShowMess(kOfferSetup, MessQuestion) == AnswerYes) {
        // A missing setup tool is not reported: the program ends either way.
        const QString program = ProgramFolders(m_programFolder).siblingProgram(kSetupProgram);
        m_startProgram(program, {QStringLiteral("--config"), m_config.path()});
    }
    return false;
}

bool Startup::meetSchema()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    const db::SchemaState state = db::SchemaVersion::inspect(db);
    using Kind = db::SchemaState::Kind;
    switch (state.kind) {
    case Kind::Current:
        return true;
    case Kind::Older:
        return upgradeSchema(state.version);
    case Kind::Newer:
    case Kind::Unrecognised:
        return refuse(DatabaseUpgrade::refusal(state), state.differences.join(QStringLiteral("; ")));
    case Kind::NotOurs:
    case Kind::Unreadable:
        break;
    }
    // An empty or half-created database, or a file of another program: the
    // setup tool installs one, where logging in would only meet errors.
    db.close();
    return failConnection(QStringLiteral("not a database of this system: ")
                          + state.differences.join(QStringLiteral("; ")));
}

bool Startup::upgradeSchema(int version)
{
    if (m_closeSplash)
        m_closeSplash();
    if (ShowMess(DatabaseUpgrade::kAskToUpgrade.arg(version).arg(db::SchemaVersion::kCurrent), MessQuestion)
        != AnswerYes)
        return refuse(QString(), QStringLiteral("the upgrade of version %1 was declined").arg(version));

    DatabaseUpgrade::Outcome outcome;
    m_longWork(DatabaseUpgrade::kUpgrading, [&] {
        outcome = DatabaseUpgrade::run(m_settings, m_config.backupFolder());
        return outcome.ok;
    });
    if (!outcome.ok)
        return refuse(DatabaseUpgrade::describe(outcome), outcome.error);
    ShowMess(DatabaseUpgrade::describe(outcome), MessInformation);
    return true;
}

// Ends the start with the message, if any, and the connection closed.
bool Startup::refuse(const QString &message, const QString &reason)
{
    QSqlDatabase::database(m_connectionName, false).close();
    m_connected = false;
    m_lastError = reason;
    if (m_closeSplash)
        m_closeSplash();
    if (!message.isEmpty())
        ShowMess(message, MessError);
    return false;
}
