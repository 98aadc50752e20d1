#include "collection/rules/moneytrail.h"

#include <QSqlError>
#include <QSqlQuery>

namespace collection {

bool MoneyTrail::append(QSqlDatabase db, const Entry &entry, const QString &operatorName, const QDateTime &when,
                        QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into T_moneyTrail(F_time,F_OperName,F_mainID,F_receipt,F_kind,F_amount) "
                             "values(:time,:oper,:household,:receipt,:kind,:amount)"));
    q.bindValue(QStringLiteral(":time"), when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    q.bindValue(QStringLiteral(":oper"), operatorName);
    q.bindValue(QStringLiteral(":household"), entry.household);
    q.bindValue(QStringLiteral(":receipt"), entry.receipt);
    q.bindValue(QStringLiteral(":kind"), entry.kind);
    q.bindValue(QStringLiteral(":amount"), entry.amount.toDouble());
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

}  // namespace collection
