#include "collection/rules/reconciliation.h"

#include "collection/rules/moneytrail.h"
#include "repairs/rules/stockreconciliation.h"

#include <QHash>
#include <algorithm>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

namespace collection {

namespace {

constexpr double kCent = 0.005;

QString money(double v)
{
    return QString::number(v, 'f', 2);
}

}  // namespace

Reconciliation::Reconciliation(QSqlDatabase db) : m_db(db) {}

QStringList Reconciliation::problems(bool *ok) const
{
    QStringList found;
    QString error;
    auto each = [&](const QString &sql, const QVariantMap &binds, const std::function<void(const QSqlQuery &)> &row) {
        if (!error.isEmpty())
            return;
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        q.prepare(sql);
        for (auto it = binds.cbegin(); it != binds.cend(); ++it)
            q.bindValue(it.key(), it.value());
        if (!q.exec()) {
            error = q.lastError().text();
            return;
        }
        while (q.next())
            row(q);
    };

    double receiptsTotal = 0;
    each(QStringLiteral("select K.F_code, K.F_FKprice, COALESCE(S.n,0), COALESCE(S.total,0) from T_wyFKrec K "
                        "left join (select F_JFcode, count(*) as n, sum(F_totalPrice) as total from T_wyFYrec "
                        "where COALESCE(F_JFflag,0) = 1 group by F_JFcode) S on S.F_JFcode = K.F_code "
                        "order by K.F_code"),
         {}, [&](const QSqlQuery &q) {
             const QString code = q.value(0).toString();
             const double amount = q.value(1).toDouble();
             receiptsTotal += amount;
             if (q.value(2).toInt() == 0)
                 found << QStringLiteral("收款单据 %1 没有结清任何费用记录").arg(code);
             else if (qAbs(q.value(3).toDouble() - amount) > kCent)
                 found << QStringLiteral("收款单据 %1 的交款金额 %2 与所结费用合计 %3 不符")
                              .arg(code, money(amount), money(q.value(3).toDouble()));
         });
    each(QStringLiteral("select F_code, count(*) from T_wyFKrec group by F_code having count(*) > 1"), {},
         [&](const QSqlQuery &q) {
             found << QStringLiteral("收款单据号 %1 重复 %2 次").arg(q.value(0).toString()).arg(q.value(1).toInt());
         });
    each(QStringLiteral("select Y.F_ID, Y.F_JFcode from T_wyFYrec Y where COALESCE(Y.F_JFflag,0) = 1 and not exists "
                        "(select 1 from T_wyFKrec K where K.F_code = Y.F_JFcode) order by Y.F_ID"),
         {}, [&](const QSqlQuery &q) {
             found << QStringLiteral("已交费记录 %1 的收款单据 \"%2\" 不存在")
                          .arg(q.value(0).toString(), q.value(1).toString());
         });

    QHash<int, double> balances;
    each(QStringLiteral("select F_mainID, sum(F_price * F_operFlag) from T_YSKrec group by F_mainID"), {},
         [&](const QSqlQuery &q) {
             const double balance = q.value(1).toDouble();
             balances.insert(q.value(0).toInt(), balance);
             if (balance < -kCent)
                 found << QStringLiteral("住户 %1 的预交款余额为负：%2").arg(q.value(0).toInt()).arg(money(balance));
         });

    double trailed = 0;
    each(QStringLiteral("select sum(F_amount) from T_moneyTrail where F_kind = :paid or F_kind = :cancelled"),
         {{QStringLiteral(":paid"), MoneyTrail::payment()}, {QStringLiteral(":cancelled"), MoneyTrail::cancellation()}},
         [&](const QSqlQuery &q) { trailed = q.value(0).toDouble(); });
    if (error.isEmpty() && qAbs(trailed - receiptsTotal) > kCent)
        found << QStringLiteral("资金流水的收款合计 %1 与收款单据合计 %2 不符").arg(money(trailed), money(receiptsTotal));
    QHash<int, double> trailedBalances;
    each(QStringLiteral("select F_mainID, sum(F_amount) from T_moneyTrail where F_kind = :kind group by F_mainID"),
         {{QStringLiteral(":kind"), MoneyTrail::prepayment()}},
         [&](const QSqlQuery &q) { trailedBalances.insert(q.value(0).toInt(), q.value(1).toDouble()); });
    QList<int> households = balances.keys();
    for (int h : trailedBalances.keys())
        if (!balances.contains(h))
            households << h;
    std::sort(households.begin(), households.end());
    for (int h : std::as_const(households))
        if (qAbs(balances.value(h) - trailedBalances.value(h)) > kCent)
            found << QStringLiteral("住户 %1 的资金流水合计 %2 与预交款余额 %3 不符")
                         .arg(h)
                         .arg(money(trailedBalances.value(h)), money(balances.value(h)));

    if (error.isEmpty())
        repairs::StockReconciliation::check(m_db, &found, &error);

    if (ok)
        *ok = error.isEmpty();
    if (!error.isEmpty())
        return {error};
    return found;
}

}  // namespace collection
