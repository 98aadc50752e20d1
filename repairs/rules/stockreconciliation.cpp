/*
 * Reads every part row once, in F_ID order, with its stored stock, the signed sum of its journal
 * rows and its repair usage. It appends one line to problems for a stock below zero and another
 * for a stock that differs from journal minus usage, so one part can give both lines.
 */
#include "repairs/rules/stockreconciliation.h"

#include "repairs/rules/stockstatistics.h"

#include <QSqlError>
#include <QSqlQuery>

namespace repairs {

namespace {

// Tolerance for comparing doubles: a stock of -0.0000005 is not reported as negative, and a
// difference of that size is not reported either.
constexpr double kRest = 1e-6;

QString quantity(double v)
{
    return QString::number(v, 'g', 12);
}

}  // namespace

bool StockReconciliation::check(QSqlDatabase db, QStringList *problems, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString sql =
        QStringLiteral("select p.F_ID, p.F_code, COALESCE(p.F_XQname,''), COALESCE(p.F_amount,0), "
                       "COALESCE((select sum(case when j.F_OperFlag < 0 then -j.F_amount else j.F_amount end) "
                       "from T_pjJHrec j where %1), 0), "
                       "COALESCE((select sum(u.F_amount) from (%2) u where u.F_PJid = p.F_ID), 0) "
                       "from T_PJinfo p order by p.F_ID")
            .arg(StockStatistics::journalOfPart(db, QStringLiteral("j"), QStringLiteral("p")),
                 StockStatistics::usedParts());
    if (!q.exec(sql)) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        const QString part = QStringLiteral("配件 %1（%2）").arg(q.value(1).toString(), q.value(2).toString());
        const double stock = q.value(3).toDouble();
        // A journal row with F_OperFlag below zero counts negative, and any other flag, NULL
        // included, counts positive; e.g. +10, -3 and usage 2 give 5.
        const double expected = q.value(4).toDouble() - q.value(5).toDouble();
        if (stock < -kRest)
            *problems << part + QStringLiteral(" 的库存数量为负：") + quantity(stock);
        if (qAbs(stock - expected) > kRest)
            *problems << part + QStringLiteral(" 的库存数量 %1 与进货、退货和维修用量推算的 %2 不符")
                                    .arg(quantity(stock), quantity(expected));
    }
    return true;
}

}  // namespace repairs
