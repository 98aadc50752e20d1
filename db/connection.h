#pragma once

#include "db/dbsettings.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace db {

// Opens the named Qt SQL connection with the given settings and prepares it
// for the system: SQLite gets WAL and a busy timeout, PostgreSQL the options
// below, every connection gets its own scratch tables. Returns false and the error text when it cannot connect.
// A blank database name never reaches a server.
bool openConnection(const DbSettings &settings, const QString &connectionName, QString *error);

// Runs fn on a connection of its own, opened as openConnection does under a
// name starting with prefix, and removes the connection again. False when it
// could not connect (error says why) or when fn returned false.
bool withOwnConnection(const DbSettings &settings, const QString &prefix, QString *error,
                       const std::function<bool(QSqlDatabase &)> &fn);

// The libpq options of every PostgreSQL connection: a connect timeout, TCP
// keepalives (a dead server or a dropped network is noticed instead of waited
// for), the configured sslmode and the session's settings: backslashes in
// string literals are plain characters, and a lock wait ends after the lock
// timeout.
QString postgresConnectOptions(const DbSettings &settings);

// Opens the connection again with the settings it was opened with, when it no
// longer reaches its server (the server restarted, the network dropped) and
// no transaction is open on it: work begun on the lost session must fail as
// a whole, never go on half on a new one. True when the connection was
// reopened; false when it was working, a transaction is open, or the server
// is still out of reach (error says why).
bool reviveConnection(QSqlDatabase db, QString *error = nullptr);

}  // namespace db
