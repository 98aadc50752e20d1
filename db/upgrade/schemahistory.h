#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace db {

// The tables and columns of the schemas that existed before databases
// recorded their version, read from the lists frozen beside this file (made
// once from databases installed by those versions). They never change.
struct FrozenTable {
    QString name;
    QStringList columns;
};
using FrozenSchema = QList<FrozenTable>;

// Version 1 (before the money trail) or 2 (with it); empty for any other.
FrozenSchema frozenSchema(int version);

}  // namespace db
