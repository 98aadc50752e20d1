#pragma once

#include "db/dbsettings.h"

#include <QSqlDatabase>
#include <QString>

namespace db {

// Opens the named Qt SQL connection with the given settings and prepares it
// for the system: SQLite gets WAL and a busy timeout, PostgreSQL the options and
// session settings below, every connection gets its own scratch tables. Returns false and the error text when it cannot connect.
// A blank database name never reaches a server.
bool openConnection(const DbSettings &settings, const QString &connectionName, QString *error);

// The libpq options of every PostgreSQL connection: a connect timeout, TCP
// keepalives (a dead server or a dropped network is noticed instead of waited
// for) and the configured sslmode.
QString postgresConnectOptions(const DbSettings &settings);

// Settings each PostgreSQL session needs: backslashes in string literals are
// plain characters, and a lock wait ends after the lock timeout.
bool preparePostgresSession(QSqlDatabase &db, const DbSettings &settings, QString *error);

}  // namespace db
