#pragma once

#include "db/dbsettings.h"

#include <QList>
#include <QString>

// Databases as earlier versions of the system installed them, frozen in
// tests/db/fixtures: an area with three houses, two months of bills, a
// receipt that paid the first house's and a prepayment account with a
// deposit and a refund.
namespace frozenfixture {

// The versions there are fixtures of.
QList<int> versions();

// Makes the database target names (it must not exist yet) a copy of the
// fixture of that version: the SQLite file copied, the PostgreSQL plain dump
// loaded by psql into a new database.
bool load(int version, const db::DbSettings &target, QString *error);

}  // namespace frozenfixture
