#include "fees/rules/sharedfeesplit.h"

#include <cstdlib>

namespace fees {

QList<Money> SharedFeeSplit::shares(Money total, int n)
{
    QList<Money> out;
    if (n < 1)
        return out;
    constexpr qint64 kHundredth = Money::kScale / 100;
    const Money whole = total.rounded(2);
    const qint64 hundredths = whole.units() / kHundredth;
    const qint64 each = hundredths / n;            // towards zero, for costs below zero too
    const qint64 left = hundredths - each * n;     // |left| < n, with the sign of the total
    const qint64 step = left < 0 ? -1 : 1;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out << Money::fromCents(each + (i < std::llabs(left) ? step : 0));
    out[0] += total - whole;
    return out;
}

}  // namespace fees
