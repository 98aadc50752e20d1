#pragma once

#include "access/rules/areascope.h"
#include "app/rules/ruleoutcome.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace collection {

// A payment as the cashier's desk takes it: the household, the fee records
// ticked, and the figures of the payment panel.
struct PaymentRequest {
    int household = 0;
    QString area;
    QString building;
    QString room;
    QString owner;
    QList<int> feeIds;          // the ticked records
    int listedCount = 0;        // "欠费笔数"
    double listedTotal = 0;     // "欠费合计"
    double selectedTotal = 0;   // "本次交款": the ticked records' amounts as the cashier saw them
    double balance = 0;         // "帐户余额" as shown
    double discount = 0;        // "优惠金额"
    double due = 0;             // "应收金额"
    QString method;             // "收款方式"
    double tendered = 0;        // "收款金额"
    double change = 0;          // "找零"
    QString memo;
    QDate paidOn;               // "收款日期"
    QDate today;                // the day of the receipt number and of a prepayment withdrawal
    QString operatorName;
};

struct PaymentResult {
    RuleOutcome outcome;
    QString receipt;            // the number stored, for the printed receipt
};

// Takes a payment in one transaction, holding the receipt-number lock (and
// the household's prepayment lock when the account pays): the day's next
// receipt number (never one a cancelled receipt had), the ticked records marked paid only if nobody paid or
// changed them meanwhile, the receipt row, the prepayment withdrawal, the
// money trail. Nothing of it is stored when any part fails.
class Payments {
public:
    Payments(QSqlDatabase db, const AreaScope &scope);

    // Said when another cashier settled (or someone changed) a ticked record
    // first; the desk reloads the household's fee list.
    static QString raceMessage();
    static QString saveFailedMessage() { return QStringLiteral("保存失败，请检测数据库连接！"); }

    PaymentResult take(const PaymentRequest &request) const;

private:
    QSqlDatabase m_db;
    AreaScope m_scope;
};

}  // namespace collection
