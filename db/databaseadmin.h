#pragma once

#include "db/dbsettings.h"

#include <QList>
#include <QString>

namespace db {

// Creating, finding and setting aside whole databases, for the setup tool,
// the restore and the tests. On PostgreSQL these work through the server's
// "postgres" database with the configured login, which needs the right to
// create databases.
class DatabaseAdmin {
public:
    explicit DatabaseAdmin(const DbSettings &settings) : m_settings(settings) {}

    // The name the server knows the database by (PostgreSQL folds to lower case).
    QString serverName() const;

    bool exists(bool *found, QString *error) const;
    // Creates an empty database (SQLite: the file; PostgreSQL: the database with citext).
    bool createEmpty(QString *error) const;
    // Moves an existing database aside under a new name; never drops it, and
    // never pulls it away from a client: SQLite refuses while another program
    // has the file open, PostgreSQL while other sessions are connected.
    bool moveAside(QString *newName, QString *error) const;
    // Removes a database for good, for the tests and throwaway copies.
    bool drop(QString *error) const;
    // PostgreSQL: the databases on the server whose names start with prefix,
    // each with whether a session uses it now, in name order.
    struct ServerDatabase {
        QString name;
        bool inUse = false;
    };
    bool databasesStartingWith(const QString &prefix, QList<ServerDatabase> *found, QString *error) const;
    // PostgreSQL: drops a database of the server that no session uses; one in
    // use is refused, never pulled away from its client.
    bool dropUnused(const QString &name, QString *error) const;
    // Creates a database as a copy of another one on the same server (PostgreSQL
    // TEMPLATE, SQLite file copy), for the tests and for throwaway copies.
    bool copyFrom(const DbSettings &source, QString *error) const;

    // PostgreSQL, with these settings naming an administrator login: whether
    // the login role the programs connect with exists, and is a superuser.
    enum class RoleState { Missing, Exists, Superuser };
    bool loginRoleState(const QString &role, RoleState *state, QString *error) const;
    // Creates that role, allowed to log in and to create databases, with its
    // password. An existing role is changed only with changeExisting (the
    // user agreed), and a superuser never. The statements carry the
    // password's SCRAM secret (ScramSecret), never the password.
    bool createLoginRole(const QString &role, const QString &password, bool changeExisting, QString *error) const;

private:
    bool runOnMaintenanceDb(const QString &statement, QString *error) const;

    DbSettings m_settings;
};

}  // namespace db
