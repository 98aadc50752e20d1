#include "fees/rules/sharedfeesplit.h"

#include <cmath>

namespace fees {

QList<double> SharedFeeSplit::shares(double total, int n)
{
    QList<double> out;
    if (n < 1)
        return out;
    const qint64 hundredths = std::llround(total * 100.0);
    const double belowAHundredth = total - double(hundredths) / 100.0;
    const qint64 each = hundredths / n;            // towards zero, for costs below zero too
    const qint64 left = hundredths - each * n;     // |left| < n, with the sign of the total
    const qint64 step = left < 0 ? -1 : 1;
    for (int i = 0; i < n; ++i) {
        const qint64 share = each + (i < std::abs(left) ? step : 0);
        out << double(share) / 100.0;
    }
    out[0] += belowAHundredth;
    return out;
}

}  // namespace fees
