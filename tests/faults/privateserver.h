#pragma once

// A PostgreSQL server of the test's own, on a free port, that the test may
// stop and start again without disturbing the tests that share the common
// one. Started by tests/support/pgserver.sh; stopped and started again with
// pg_ctl on the same data, so that the databases on it survive.

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class PrivateServer {
public:
    PrivateServer() : m_port(freePort()), m_dir(QStringLiteral("/tmp/velmora-outage-%1").arg(m_port)) {}
    ~PrivateServer()
    {
        if (m_started)
            run(script(), {QStringLiteral("stop"), m_dir, QString::number(m_port)});
    }

    int port() const { return m_port; }

    // Creates and starts the server with the role the tests log in as.
    bool start()
    {
        m_started = run(script(), {QStringLiteral("start"), m_dir, QString::number(m_port),
                                   qEnvironmentVariable("VELMORA_TEST_PG_PASSWORD")});
        return m_started;
    }
    // Stops it at once, as a restarting server does: open sessions end.
    bool stop() { return pgCtl({QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")}); }
    bool isRunning() { return pgCtl({QStringLiteral("status")}, false); }
    // Starts it again on the same data.
    bool resume()
    {
        const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off "
                                               "-c synchronous_commit=off -c max_connections=50")
                                    .arg(m_port)
                                    .arg(m_dir);
        return pgCtl({QStringLiteral("-l"), m_dir + QStringLiteral("/server.log"), QStringLiteral("-w"),
                      QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"), options,
                      QStringLiteral("start")});
    }

private:
    static int freePort()
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t length = sizeof a;
        int port = 0;
        if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
            && ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &length) == 0)
            port = ntohs(a.sin_port);
        ::close(s);
        return port;
    }
    static QString script()
    {
        return qEnvironmentVariable("VELMORA_SOURCE_DIR") + QStringLiteral("/tests/support/pgserver.sh");
    }
    static QString binDir()
    {
        QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        return versions.isEmpty() ? QString() : QStringLiteral("/usr/lib/postgresql/%1/bin").arg(versions.last());
    }
    bool pgCtl(const QStringList &arguments, bool warn = true)
    {
        QStringList all{QStringLiteral("-D"), m_dir + QStringLiteral("/data")};
        all << arguments;
        // The server refuses to run as root.
        if (::getuid() == 0)
            return run(QStringLiteral("runuser"),
                       QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"),
                                   binDir() + QStringLiteral("/pg_ctl")}
                           + all,
                       warn);
        return run(binDir() + QStringLiteral("/pg_ctl"), all, warn);
    }
    static bool run(const QString &program, const QStringList &arguments, bool warn = true)
    {
        QProcess p;
        p.start(program, arguments);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            if (warn)
                qWarning("%s %s: %s%s", qPrintable(program), qPrintable(arguments.join(QLatin1Char(' '))),
                     p.readAllStandardOutput().constData(), p.readAllStandardError().constData());
            return false;
        }
        return true;
    }

    int m_port;
    QString m_dir;
    bool m_started = false;
};
