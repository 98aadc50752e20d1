#pragma once

#include "db/dbsettings.h"

#include <QString>

// A PostgreSQL server of its own for one run of velbench, started in a
// temporary folder by the same script the tests use and stopped (its folder
// removed) when the object goes. Like the test server it runs without fsync,
// so the figures leave out the disk's flush.
class ThrowawayServer {
public:
    ThrowawayServer() = default;
    ~ThrowawayServer();
    ThrowawayServer(const ThrowawayServer &) = delete;
    ThrowawayServer &operator=(const ThrowawayServer &) = delete;

    bool start(QString *error);
    void stop();

    // Settings for a database of that name on this server.
    db::DbSettings settings(const QString &database) const;

private:
    bool runScript(const QStringList &arguments, QString *output) const;

    QString m_folder;
    int m_port = 0;
    QString m_password;
    bool m_running = false;
};
