#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace db {

// One numbered change of the schema: what brings a database of version - 1
// to version. A step builds exactly what its version had, in its own words,
// never through today's table descriptions, so that it stays right when a
// later step changes the same table.
struct UpgradeStep {
    int version = 0;
    QString note;   // what the step does, kept in sysVersion
    std::function<bool(QSqlDatabase db, QString *error)> apply;
};

// Every step, in order: step n upgrades version n - 1. The last one's version
// is SchemaVersion::kCurrent.
const QList<UpgradeStep> &upgradeSteps();

}  // namespace db
