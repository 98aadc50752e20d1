#pragma once

#include "app/recordmanager/windowdefs.h"

// The payment statistics: the receipts one by one (detail), the money paid
// per fee item summed per household, building or area with the months it
// came in (summary), and per fee item what was due, received and outstanding
// at the opening, in the period and at its end (business analysis).
class PaymentStatisticsDefs {
public:
    static StatisticsWindowDef detail();
    static StatisticsWindowDef total();
    static StatisticsWindowDef analysis();
};
