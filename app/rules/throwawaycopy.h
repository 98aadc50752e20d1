#pragma once

#include "db/dbsettings.h"

#include <QString>
#include <QTemporaryDir>

// A copy of a database to work on and throw away, for a program that must
// leave the office's database as it found it (the pictures of the windows).
// SQLite: a copy of the file in a temporary folder, taken with VACUUM INTO so
// that it is whole even while others write; PostgreSQL: a new database made
// from it as TEMPLATE. The copy is removed when the object goes.
class ThrowawayCopy {
public:
    explicit ThrowawayCopy(const db::DbSettings &source);
    ~ThrowawayCopy();
    ThrowawayCopy(const ThrowawayCopy &) = delete;
    ThrowawayCopy &operator=(const ThrowawayCopy &) = delete;

    // PostgreSQL copies only a database no one is connected to: the caller
    // closes its own connections to the source first.
    bool make(QString *error);
    // The settings of the copy, to connect to.
    const db::DbSettings &settings() const { return m_copy; }

private:
    QTemporaryDir m_folder;
    db::DbSettings m_source;
    db::DbSettings m_copy;
    bool m_made = false;
};
