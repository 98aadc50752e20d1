#pragma once

#include <QString>
#include <QStringList>

namespace db {

// Which database engine a connection talks to.
enum class Engine { Sqlite, Postgres };

// Everything needed to open one connection, whatever the engine.
struct DbSettings {
    Engine engine = Engine::Sqlite;
    QString database;      // database name as configured ("wstlHBS")
    QString sqliteFile;    // SQLite: the database file
    QString host = QStringLiteral("localhost");  // PostgreSQL
    int port = 5432;
    QString user = QStringLiteral("sa");
    QString password;
    // PostgreSQL: libpq's sslmode ("disable", "allow", "prefer", "require",
    // "verify-ca", "verify-full").
    QString sslMode = QStringLiteral("prefer");
    // PostgreSQL: how long a statement waits for a row or table lock before it
    // fails, so that a client left inside a transaction cannot stall the others.
    int lockTimeoutMs = 30000;
    // SQLite: how long a writer waits for another client's write to end
    // before its statement fails.
    int busyTimeoutMs = 10000;
};

// True when mode is one of libpq's sslmode values; nothing else may reach the
// connection options, where a blank would start another option.
inline bool isValidSslMode(const QString &mode)
{
    static const QStringList modes{QStringLiteral("disable"),  QStringLiteral("allow"),
                                   QStringLiteral("prefer"),   QStringLiteral("require"),
                                   QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modes.contains(mode);
}

}  // namespace db
