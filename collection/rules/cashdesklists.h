#pragma once

#include "access/rules/areascope.h"
#include "db/boundstatement.h"

#include <QDate>
#include <QString>

namespace collection {

// The statements behind the cashier's desk (its areas are the scope's
// areaNames()): the households found in an area, and a household's unpaid
// fee records,
// all of them, those due in one month, or those of a fee item.
class CashDeskLists {
public:
    enum class FeeFilter { All = 0, Month = 1, FeeName = 2 };

    // The fee-item names of the fee-name filter.
    static BoundStatement feeNames();
    // Households whose area name contains the area text and, when search is
    // not blank, whose room number or owner contains it.
    static BoundStatement households(const AreaScope &scope, const QString &area, const QString &search);
    // The unpaid records of a household in deadline order; month: any day of
    // the month wanted; feeName: a part of the fee-item name.
    static BoundStatement unpaidFees(int household, const AreaScope &scope, FeeFilter filter, const QDate &month,
                                     const QString &feeName);
};

}  // namespace collection
