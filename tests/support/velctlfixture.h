#pragma once

#include "db/dbsettings.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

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
    // velctl with the arguments and --config of this fixture, logged in as
    // "admin" (whose password is empty) through standard input.
    Run velctl(const QStringList &arguments) const;
    // The same as another operator.
    Run velctlAs(const QString &name, const QString &password, const QStringList &arguments) const;
    // velctl with exactly these arguments, --config after the subcommand, and
    // this standard input.
    Run run(const QStringList &arguments, const QByteArray &input = QByteArray()) const;
    // An operator of this database (see OperatorFixture::addOperator).
    void addOperator(const QString &name, const QString &password, const QStringList &codes,
                     const std::optional<QStringList> &areas = std::nullopt) const;
    // velconf with the arguments and --config of this fixture.
    Run velconf(const QStringList &arguments) const;

private:
    Run runProgram(const QString &name, const QStringList &arguments, const QByteArray &input) const;

    QTemporaryDir m_folder;
    db::DbSettings m_settings;
    QString m_connection;
    bool m_valid = false;
};
