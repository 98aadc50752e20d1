#pragma once

#include "access/rules/areascope.h"
#include "app/rules/money.h"
#include "app/rules/ruleoutcome.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace db {
class TransactionGuard;
}

namespace collection {

// One movement of a household's prepayment account as the prepayment edit
// window enters it: an amount without sign and its direction.
struct PrepaymentMovement {
    int household = -1;     // -1: looked up by the four texts when saved
    QString room;
    QString area;
    QString building;
    QString owner;
    QDate date;             // "收款日期"
    QDate editDate;
    QString voucher;        // "凭 证 号"
    QString memo;           // "摘    要", kept as typed
    Money amount;           // greater than zero
    bool withdrawal = false;
    QString employee;
};

// The prepayment accounts: a household's balance is the sum of its
// movements, deposits counting plus and withdrawals minus. No movement, change
// or delete may take a balance below zero; every write holds the household's
// lock, so that two cashiers cannot both spend the same money.
class PrepaymentAccounts {
public:
    PrepaymentAccounts(QSqlDatabase db, const AreaScope &scope);

    static QString depositKind() { return QStringLiteral("收款"); }
    static QString withdrawalKind() { return QStringLiteral("支取"); }
    static QString paymentMethod() { return QStringLiteral("预收款"); }   // the payment method that spends it
    static QString overdrawnMessage(Money balance);

    // The lock key of a household's account.
    static QString lockKey(int household);
    // Takes that lock inside the caller's transaction.
    static bool lockAccount(db::TransactionGuard &tx, int household);
    // The balance; nothing when the database failed.
    static std::optional<Money> balance(QSqlDatabase db, int household);

    // Saves a new movement (id 0) or changes one; the outcome's id is its F_ID.
    RuleOutcome save(int id, const PrepaymentMovement &movement, const QString &operatorName) const;
    // Deletes a movement unless that overdraws the account.
    RuleOutcome remove(int id, const QString &operatorName) const;

private:
    QSqlDatabase m_db;
    AreaScope m_scope;
};

}  // namespace collection
