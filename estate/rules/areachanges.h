#pragma once

#include "access/rules/areascope.h"
#include "app/rules/recordsaver.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <optional>

// What an operator may do to the residential areas themselves. Every
// operator sees every area, but one limited to some areas adds, changes and
// deletes only areas of those names. Renaming an area onto the name of
// another one carries its houses, fees and receipts into that area (the
// rename cascade rewrites the name everywhere), so only the super user may,
// and not while both areas hold a spare part of the same code.
class AreaChanges {
public:
    // The save of an area named newName: id null for a new area, else the
    // F_ID of the area changed, whose row the save's transaction holds.
    static std::optional<RecordSaver::Refusal> checkSave(QSqlDatabase db, const QVariant &id, const QString &newName,
                                                         const AreaScope &scope, bool isAdmin);

    // The delete of an area, as stored.
    static std::optional<RecordSaver::Refusal> checkRemove(const QSqlRecord &stored, const AreaScope &scope);

    // The refusal of a rename onto the name of another area.
    static QString mergeRefused(const QString &name);
    // The refusal of a merge of two areas that both hold a part of one code.
    static QString partsClash(const QString &area, const QString &other, const QString &part);
};
