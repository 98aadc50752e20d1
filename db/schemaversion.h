#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace db {

// What a database is, measured against the schema this program builds.
// Databases record their schema version in sysVersion; one made before that
// table existed is recognised by its tables and columns.
struct SchemaState {
    enum class Kind {
        Current,       // the schema this program builds
        Older,         // an earlier version: upgrade steps bring it forward
        Newer,         // made by a newer program: never written to
        NotOurs,       // none of our tables, or only some: empty, half-created, another program's
        Unrecognised,  // our tables, but in a shape no version ever had
        Unreadable,    // the database did not answer
    };
    Kind kind = Kind::Unreadable;
    int version = 0;             // the version found; 0 when none
    QStringList differences;     // NotOurs, Unrecognised, Unreadable: what is wrong
};

class SchemaVersion {
public:
    // The version of the schema createSchema() builds. Every change of a
    // table, column, index or seed row raises it by one upgrade step.
    static constexpr int kCurrent = 3;
    // The first version that records itself in sysVersion.
    static constexpr int kFirstRecorded = 3;

    static SchemaState inspect(QSqlDatabase db);

    // Writes the row that says db is now at version (inside the caller's transaction).
    static bool record(QSqlDatabase db, int version, const QString &note, QString *error);
};

}  // namespace db
