#pragma once

#include "app/recordmanager/windowdefs.h"

// The descriptions of the three collection queries: the payment notices
// (fee records, paid or not), the receipts with the records each settled,
// and the arrears (households with their unpaid totals and records).
class QueryWindowDefs {
public:
    static StatisticsWindowDef notices();
    static StatisticsWindowDef receipts();
    static StatisticsWindowDef arrears();
};
