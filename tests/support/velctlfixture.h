#pragma once

#include "db/dbsettings.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A database of the test engine with a Config.ini naming it, as an office
// sets one up for velctl: the program runs as a separate process on it, and
// the test looks at what it stored through a connection of its own.
class VelctlFixture {
public:
    // A new database; or, given an earlier schema version, a copy of its
    // frozen fixture.
    explicit VelctlFixture(int frozenVersion = 0);
    ~VelctlFixture();
    VelctlFixture(const VelctlFixture &) = delete;
    VelctlFixture &operator=(const VelctlFixture &) = delete;

    bool isValid() const { return m_valid; }
    QString configPath() const;
    QSqlDatabase db() const;   // the test's own connection to the database
    const db::DbSettings &settings() const { return m_settings; }
    QString backupFolder() const;
    // Lets go of the connection (a restore replaces the database) and opens it again.
    void disconnect();
    bool reconnect();

    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // velctl with the arguments and --config of this fixture.
    Run velctl(const QStringList &arguments) const;
    // velconf likewise.
    Run velconf(const QStringList &arguments) const;

private:
    Run runProgram(const QString &name, const QStringList &arguments) const;

    QTemporaryDir m_folder;
    db::DbSettings m_settings;
    QString m_connection;
    bool m_valid = false;
};
