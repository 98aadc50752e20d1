#pragma once

#include <QSqlDatabase>
#include <QStringList>

namespace repairs {

// Checks that every part's stock is what its history says: the opening
// stock of its journal, plus goods received, minus goods returned and what
// cleared repairs had used, minus the quantities its saved repairs use; and
// that no stock is below zero.
class StockReconciliation {
public:
    // One line a problem; false with *error set when a query failed.
    static bool check(QSqlDatabase db, QStringList *problems, QString *error);
};

}  // namespace repairs
