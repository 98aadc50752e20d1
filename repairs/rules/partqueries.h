#pragma once

#include "access/rules/areascope.h"
#include "db/boundstatement.h"

#include <QSet>
#include <QSqlDatabase>
#include <QString>

namespace repairs {

// The statements that list parts: the store's list, the parts picker of the
// repair window and the lookup of a typed part code.
class PartQueries {
public:
    // The store: parts of a type (prefix) whose code, name or place of origin
    // contain the text, by code.
    static BoundStatement storeList(const QString &type, const QString &text, const AreaScope &scope,
                                    QSqlDatabase db);
    // The picker: parts whose code starts with the text or whose name
    // contains it, of a type (prefix), except the part rows already chosen.
    static BoundStatement picker(const QString &type, const QString &text, const QSet<int> &chosen,
                                 const AreaScope &scope, QSqlDatabase db);
    // The parts whose code starts with a typed code.
    static BoundStatement byCode(const QString &code, const AreaScope &scope, QSqlDatabase db);
};

}  // namespace repairs
