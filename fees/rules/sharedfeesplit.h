#pragma once

#include "app/rules/money.h"

#include <QList>

namespace fees {

// The equal split of a shared meter's usage and cost over its households.
//
// Every share is a whole number of hundredths (cents of money, hundredths of
// a unit of usage), so that the shares add up to the record's figure exactly.
// What does not divide evenly goes to the first households, one hundredth
// each in list order (100.00 over three: 33.34, 33.33, 33.33); a part below a
// hundredth in the figure itself (a price with four decimals) goes to the
// first household as well, so the shares still add up to the figure as stored.
class SharedFeeSplit {
public:
    // n shares of total; empty for n < 1.
    static QList<Money> shares(Money total, int n);
};

}  // namespace fees
