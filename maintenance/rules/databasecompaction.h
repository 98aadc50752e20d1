#pragma once

#include "db/dbsettings.h"

#include <QString>

// "压缩修复": gives back the free space of the database and refreshes the
// planner's figures (SQLite VACUUM, PostgreSQL VACUUM (ANALYZE); not FULL,
// which would lock every table for the other clients). It runs on a
// connection of its own, so a window may run it in a worker thread.
class DatabaseCompaction {
public:
    static bool compact(const db::DbSettings &settings, QString *error = nullptr);
};
