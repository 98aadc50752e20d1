#pragma once

#include "collection/rules/payment.h"

#include <QDate>

// A cashier's payment of one fee record of a household in 阳光小区, room
// 101, paid in cash in full.
namespace paymentfixture {

inline collection::PaymentRequest oneFee(int household, int fee, qint64 cents, const QDate &day)
{
    collection::PaymentRequest r;
    r.household = household;
    r.area = QStringLiteral("阳光小区");
    r.room = QStringLiteral("101");
    r.feeIds << fee;
    r.selectedTotal = r.tendered = Money::fromCents(cents);
    r.listedCount = 1;
    r.method = QStringLiteral("现  金");
    r.paidOn = r.today = day;
    r.operatorName = QStringLiteral("cashier");
    return r;
}

}  // namespace paymentfixture
