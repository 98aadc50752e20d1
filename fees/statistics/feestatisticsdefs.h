#pragma once

#include "app/recordmanager/windowdefs.h"

// The payable-fee statistics: every record charged, paid or not, as a cross
// table with one money column per fee item, per household and deadline
// (detail) or per household, building or area (summary).
class FeeStatisticsDefs {
public:
    static StatisticsWindowDef detail();
    static StatisticsWindowDef total();

    // The value columns of the fee items, shared with the payment summary.
    static PivotDef feeItemColumns(const QString &beforeField);
};
