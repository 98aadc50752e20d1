/*
 * Times the per-area fee statistics two ways and checks that both give the same figures. byArea
 * runs each side once per repeat. Ours fills the cross table through ct::fillPayable or
 * ct::fillPayments into tempFYrec and selects its columns back. Bare runs one grouped query over
 * T_wyFYrec, joined to T_wyFKrec for payments. readRows turns both results into sorted text rows
 * so they compare as plain lists. A query error, a disagreement or an empty result fails the case.
 */
#include "bench/statisticscase.h"

#include "bench/benchsupport.h"
#include "fees/rules/feecrosstable.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace ct = fees::FeeCrossTable;

namespace {

// One text per area: households, the money of every item and the total, to
// nine significant digits.
QStringList readRows(QSqlQuery &q)
{
    QStringList rows;
    while (q.next()) {
        QStringList values{q.value(0).toString()};
        for (int i = 1; i < q.record().count(); ++i)
            values << QString::number(q.value(i).toDouble(), 'g', 9);
        rows << values.join(QLatin1Char(':'));
    }
    // Neither query orders its rows, so sorting is what lets the two lists be compared.
    rows.sort();
    return rows;
}

// Each item gets its own sum, with the item name left as a placeholder rather than written into
// the SQL. The first items.size() bound values therefore fill these sums in item order. alias is
// "FY." when the query joins two tables.
QString sums(const QStringList &items, const QString &alias)
{
    QStringList out;
    for (int i = 0; i < items.size(); ++i)
        out << QStringLiteral("sum(case when %1F_SFname = ? then COALESCE(%1F_totalPrice,0) else 0 end)").arg(alias);
    return out.join(QLatin1Char(','));
}

// Gives n comma-joined placeholders for the IN list; n = 3 gives "?,?,?".
QString holders(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("?");
    return out.join(QLatin1Char(','));
}

bool ours(QSqlDatabase db, bool payments, const QStringList &items, QStringList *rows, QString *error)
{
    ct::Request r;
    r.feeItems = items;
    r.level = ct::Level::Area;
    if (!(payments ? ct::fillPayments(db, r, error) : ct::fillPayable(db, r, error)))
        return false;
    // The columns follow the order bare selects its figures: the area, the households, each item's
    // money in item order, then the total. The rows then compare field by field.
    QStringList columns{QStringLiteral("F_XQname"), QStringLiteral("F_MainID")};
    for (int i = 1; i <= items.size(); ++i)
        columns << QStringLiteral("F_SZ%1").arg(i);
    columns << QStringLiteral("F_totalPrice");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from tempFYrec"))) {
        *error = q.lastError().text();
        return false;
    }
    *rows = readRows(q);
    return true;
}

// The same figures by hand: the records grouped by area at once.
bool bare(QSqlDatabase db, bool payments, const QStringList &items, QStringList *rows, QString *error)
{
    const QString a = payments ? QStringLiteral("FY.") : QString();
    // Payments take only the records whose receipt in T_wyFKrec joins and whose F_JFflag is 1
    // (null counts as 0). Payable fees take every record of the listed items.
    const QString from = payments ? QStringLiteral("from T_wyFYrec FY join T_wyFKrec FK on FY.F_JFcode = FK.F_code "
                                                   "where COALESCE(FY.F_JFflag,0) = 1 and ")
                                  : QStringLiteral("from T_wyFYrec where ");
    const QString sql = QStringLiteral("select %1F_XQname, count(distinct %1F_mainID), ").arg(a) + sums(items, a)
                        + QStringLiteral(", sum(COALESCE(%1F_totalPrice,0)) ").arg(a) + from
                        + QStringLiteral("%1F_SFname in (").arg(a) + holders(int(items.size()))
                        + QStringLiteral(") group by %1F_XQname").arg(a);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    // Each item is bound twice because the SQL holds two runs of placeholders. The first round
    // fills the per-item sums, and the second fills the IN list that comes after them.
    for (int round = 0; round < 2; ++round)
        for (const QString &item : items)
            q.addBindValue(item);
    if (!q.exec()) {
        *error = q.lastError().text() + QStringLiteral(" in ") + sql;
        return false;
    }
    *rows = readRows(q);
    return true;
}

CaseResult byArea(BenchContext &context, bool payments)
{
    QSqlDatabase db = context.db;
    bool ok = false;
    const QStringList items = ct::feeItemNames(db, &ok);
    if (!ok || items.isEmpty())
        return CaseResult::failed(QStringLiteral("no fee items"));
    benchsupport::settle(db, QStringLiteral("T_wyFYrec"));
    CaseResult result;
    QString error;
    for (int n = 0; n < context.repeats; ++n) {
        QStringList oursRows, bareRows;
        for (int turn = 0; turn < 2; ++turn) {
            QElapsedTimer timer;
            timer.start();
            // Alternates which side goes first in each repeat: n = 0 runs ours then bare, and n =
            // 1 runs bare then ours, so neither side always runs first.
            if ((n + turn) % 2 == 0) {
                if (!ours(db, payments, items, &oursRows, &error))
                    return CaseResult::failed(QStringLiteral("ours: ") + error);
                result.ours << benchsupport::milliseconds(timer);
            } else {
                if (!bare(db, payments, items, &bareRows, &error))
                    return CaseResult::failed(QStringLiteral("bare: ") + error);
                result.bare << benchsupport::milliseconds(timer);
            }
        }
        // The check runs after both turns of every repeat, so a disagreement in any single repeat
        // fails the case.
        if (oursRows != bareRows)
            return CaseResult::failed(QStringLiteral("the sides disagree: ours %1, bare %2")
                                          .arg(oursRows.join(QLatin1Char(' ')), bareRows.join(QLatin1Char(' '))));
        // This is checked after equality, so it catches the case where both sides agree on no rows
        // at all.
        if (oursRows.isEmpty())
            return CaseResult::failed(QStringLiteral("no rows"));
    }
    return result;
}

}  // namespace

CaseResult payableFeesByArea(BenchContext &context)
{
    return byArea(context, false);
}

CaseResult paymentsByArea(BenchContext &context)
{
    return byArea(context, true);
}
