#include "bench/throwawayserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>

namespace {

// Where the tests' start and stop script lies in the source tree, set by the build.
const QString kScript = QStringLiteral(VEL_PGSERVER_SCRIPT);

}  // namespace

ThrowawayServer::~ThrowawayServer()
{
    stop();
}

bool ThrowawayServer::runScript(const QStringList &arguments, QString *output) const
{
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("bash"), QStringList{kScript} + arguments);
    const bool finished = script.waitForFinished(180000);
    if (output)
        *output = QString::fromLocal8Bit(script.readAll()).trimmed();
    return finished && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

bool ThrowawayServer::start(QString *error)
{
    const qint64 pid = QCoreApplication::applicationPid();
    // Directly under the temporary folder: the server runs as another user,
    // who must reach it.
    m_folder = QDir(QDir::tempPath()).filePath(QStringLiteral("velbench-pg-%1").arg(pid));
    m_password = QString::number(QRandomGenerator::global()->generate64(), 16);
    QString output;
    // A port another server holds makes the start fail: try a few others.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = 40000 + int((pid * 7 + attempt * 331) % 20000);
        if (runScript({QStringLiteral("start"), m_folder, QString::number(m_port), m_password}, &output)) {
            m_running = true;
            return true;
        }
    }
    runScript({QStringLiteral("stop"), m_folder, QString::number(m_port)}, nullptr);
    if (error)
        *error = QStringLiteral("cannot start a PostgreSQL server with %1: %2").arg(kScript, output);
    return false;
}

void ThrowawayServer::stop()
{
    if (!m_running)
        return;
    m_running = false;
    runScript({QStringLiteral("stop"), m_folder, QString::number(m_port)}, nullptr);
}

db::DbSettings ThrowawayServer::settings(const QString &database) const
{
    db::DbSettings s;
    s.engine = db::Engine::Postgres;
    s.database = database;
    s.host = QStringLiteral("127.0.0.1");
    s.port = m_port;
    s.user = QStringLiteral("sa");
    s.password = m_password;
    s.sslMode = QStringLiteral("disable");
    return s;
}
