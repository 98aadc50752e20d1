#pragma once

#include "app/rules/money.h"
#include "db/boundstatement.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace collection {

// The append-only record of every movement of money, written inside the
// transaction of the movement itself: a payment, a cancelled receipt, a
// prepayment deposit, withdrawal, change or delete. Its amounts add up: the
// fee kinds to the receipts stored, the prepayment kinds of a household to
// its balance.
class MoneyTrail {
public:
    // Kinds of entry.
    static QString payment() { return QStringLiteral("收款"); }          // + fees settled by a receipt
    static QString cancellation() { return QStringLiteral("作废"); }     // − fees of a cancelled receipt
    static QString prepayment() { return QStringLiteral("预收款"); }     // ± change of a prepayment balance

    struct Entry {
        QString kind;
        int household = 0;
        QString receipt;
        Money amount;
    };

    // False with the database's text; the caller rolls back.
    static bool append(QSqlDatabase db, const Entry &entry, const QString &operatorName,
                       const QDateTime &when = QDateTime::currentDateTime(), QString *error = nullptr);
    // The statement append sends, for a caller that writes it together with
    // its own.
    static BoundStatement appendStatement(const Entry &entry, const QString &operatorName,
                                          const QDateTime &when = QDateTime::currentDateTime());
};

}  // namespace collection
