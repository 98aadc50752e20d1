#pragma once

#include "bench/throwawayserver.h"
#include "db/dbsettings.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A fresh database for one run of velbench, with the system's schema and
// seed rows made by the system's own code: an SQLite file in a temporary
// folder, a database on a throwaway PostgreSQL server, or one on the server
// a Config.ini names. It is removed again when the object goes.
class BenchDatabase {
public:
    BenchDatabase() = default;
    ~BenchDatabase();
    BenchDatabase(const BenchDatabase &) = delete;
    BenchDatabase &operator=(const BenchDatabase &) = delete;

    // configFile: empty for a throwaway server; only used with PostgreSQL.
    bool create(db::Engine engine, const QString &configFile, QString *error);

    QSqlDatabase db() const;
    const db::DbSettings &settings() const { return m_settings; }
    // Writes a Config.ini naming the database beside it; its path.
    QString writeConfig(QString *error) const;
    // The same with other settings (the database reached through a proxy).
    QString writeConfig(const db::DbSettings &settings, QString *error) const;
    // The engine with its version and where it runs, for the report.
    QString description() const;

private:
    bool serverSettings(const QString &configFile, db::DbSettings *settings, QString *error);

    std::unique_ptr<ThrowawayServer> m_server;
    QTemporaryDir m_folder;
    db::DbSettings m_settings;
    QString m_where;
    bool m_created = false;
};
