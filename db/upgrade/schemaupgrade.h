#pragma once

#include <QSqlDatabase>
#include <QString>

namespace db {

// Brings an older database to the schema this program builds: every step
// from its version on, in order, all in one transaction, so that a failed
// step leaves the database exactly as it was. The version is read again
// under the upgrade's lock, so a second program upgrading at the same time
// finds the work done and changes nothing.
class SchemaUpgrade {
public:
    struct Result {
        bool ok = false;
        int from = 0;      // the version found under the lock
        int to = 0;        // the version reached (from, when nothing was to do)
        QString error;
    };

    static Result run(QSqlDatabase db);
};

}  // namespace db
