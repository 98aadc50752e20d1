#pragma once

#include "access/rules/areascope.h"
#include "app/rules/money.h"
#include "app/rules/ruleoutcome.h"
#include "db/boundstatement.h"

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
    Money listedTotal;          // "欠费合计"
    Money selectedTotal;        // "本次交款": the ticked records' amounts as the cashier saw them
    Money balance;              // "帐户余额" as shown
    Money discount;             // "优惠金额"
    QString method;             // "收款方式"
    Money tendered;             // "收款金额", never below zero
    QString memo;
    QDate paidOn;               // "收款日期"
    QDate today;                // the day of the receipt number and of a prepayment withdrawal: the moment of payment
    QString operatorName;
};

// "应收金额" and "找零" as the desk shows them: what is due after the
// discount, and what the tendered amount leaves over (below zero when it
// falls short).
struct PaymentFigures {
    Money due;
    Money change;
};

struct PaymentResult {
    RuleOutcome outcome;
    QString receipt;            // the number stored, for the printed receipt
    PaymentFigures figures;     // as stored with it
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
    static QString negativeTenderedMessage() { return QStringLiteral("收款金额不能小于零！"); }

    static PaymentFigures figures(Money selectedTotal, Money discount, Money tendered);

    // Stores the payment in one transaction, tried again when another
    // client's lock stopped it.
    PaymentResult take(const PaymentRequest &request) const;

private:
    PaymentResult takeOnce(const PaymentRequest &request, bool *reconnected) const;
    // Marks the records still unpaid and returns each one's amount and area.
    static BoundStatement markStatement(const PaymentRequest &request, const QString &lockRows);
    // The receipt, its money-trail line and, paid from the account, the
    // withdrawal and its line.
    static QList<BoundStatement> writeStatements(const PaymentRequest &request, const PaymentFigures &shown,
                                                 bool fromAccount);

    QSqlDatabase m_db;
    AreaScope m_scope;
};

}  // namespace collection
