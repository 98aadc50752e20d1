/*
 * Builds the stock statistics in tempDepot with a fixed sequence of set-based statements: one flag
 * 0 row per selected part with its stock, flag 2 rows for journal and repair movements, then one
 * flag 1 summary row per part that is then priced. resultSelect reads the flag 1 rows, and
 * StockReconciliation reuses journalOfPart and usedParts.
 */
#include "repairs/rules/stockstatistics.h"

#include "db/dialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace repairs {

namespace {

// Each insert below gives 13 values in this order, the last being F_flag.
const QString kColumns = QStringLiteral("insert into tempDepot(F_PJid,F_PJcode,F_XQname,F_amount,F_totalprice,F_begin,"
                                        "F_beginPrice,F_enter,F_out,F_sale,F_salePrice,F_rate,F_flag) ");

// On failure error, when given, gets the driver text followed by the failing SQL in brackets.
bool run(QSqlDatabase db, const BoundStatement &s, QString *error)
{
    QSqlQuery q(db);
    if (q.prepare(s.sql)) {
        s.bindTo(q);
        if (q.exec())
            return true;
    }
    if (error)
        *error = q.lastError().text() + QStringLiteral(" [") + s.sql + QLatin1Char(']');
    return false;
}

// The rows of the parts collected (flag 0, one a part) take their movements
// as rows of flag 2; the summary then makes one row of flag 1 a part.
QString journalTotals(QSqlDatabase db, int flag, const QString &into)
{
    // into fills F_enter to F_flag. Flag 1 picks receipts and -1 picks returns; a NULL F_OperFlag
    // counts as 0 and falls in neither. The second arg call fills %3.
    return kColumns + QStringLiteral("select t.F_PJid, t.F_PJcode, t.F_XQname, 0, 0, 0, 0, %1 "
                                     "from tempDepot t join T_PJinfo p on p.F_ID = t.F_PJid "
                                     "join T_pjJHrec j on %2 "
                                     "where t.F_flag = 0 and COALESCE(j.F_OperFlag,0) = %3 "
                                     "group by t.F_PJid, t.F_PJcode, t.F_XQname")
                          .arg(into, StockStatistics::journalOfPart(db, QStringLiteral("j"), QStringLiteral("p")))
                          .arg(flag);
}

}  // namespace

QString StockStatistics::journalOfPart(QSqlDatabase db, const QString &j, const QString &p)
{
    // A NULL area is treated as empty on both sides, and the dialect's nocase() text follows the
    // area comparison.
    return QStringLiteral("%1.F_PJcode = %2.F_code and COALESCE(%1.F_XQname,'') = COALESCE(%2.F_XQname,'')%3")
        .arg(j, p, db::Dialect::of(db).nocase());
}

QString StockStatistics::usedParts()
{
    // A row without F_PJid whose code matches no part or several parts, e.g. one code in two
    // areas, is left out; union all keeps duplicates so their quantities add.
    return QStringLiteral("select d.F_PJid as F_PJid, d.F_amount as F_amount, d.F_totalprice as F_totalprice "
                          "from t_ZHBXdetail d where d.F_PJid is not null "
                          "union all "
                          "select p.F_ID, d.F_amount, d.F_totalprice from t_ZHBXdetail d "
                          "join T_PJinfo p on p.F_code = d.F_PJcode "
                          "where d.F_PJid is null "
                          "and (select count(*) from T_PJinfo p2 where p2.F_code = d.F_PJcode) = 1");
}

bool StockStatistics::build(QSqlDatabase db, const BoundStatement &condition, QString *error)
{
    BoundStatement stock;
    // (1=1) lets condition append its " and ..." text as it is.
    stock.sql = kColumns + QStringLiteral("select F_ID, F_code, F_XQname, COALESCE(F_amount,0), 0, 0, 0, 0, 0, 0, 0, 0, 0 "
                                          "from T_PJinfo where (1=1) ");
    stock.append(condition.sql, condition.binds);
    const QString used = kColumns + QStringLiteral("select t.F_PJid, t.F_PJcode, t.F_XQname, 0, 0, 0, 0, 0, 0, "
                                                   "sum(u.F_amount), sum(u.F_totalprice), 0, 2 "
                                                   "from tempDepot t join (%1) u on u.F_PJid = t.F_PJid "
                                                   "where t.F_flag = 0 group by t.F_PJid, t.F_PJcode, t.F_XQname")
                             .arg(usedParts());
    // Flag 2 rows carry 0 in F_amount, so the summed F_amount is the flag 0 stock.
    const QString summary =
        kColumns + QStringLiteral("select F_PJid, F_PJcode, F_XQname, sum(F_amount), 0, NULL, 0, sum(F_enter), "
                                  "sum(F_out), sum(F_sale), sum(F_salePrice), NULL, 1 from tempDepot "
                                  "where F_flag in (0, 2) group by F_PJid, F_PJcode, F_XQname");
    // The inserts read the flag 0 rows, so the delete of non-summary rows must come after them,
    // and the first failing step stops the rest. Example: 4 used at F_price1 25 gives F_beginPrice
    // 100, and a charged 120 then gives F_rate 1.2; with no usage F_rate stays NULL.
    const QList<BoundStatement> steps{
        {QStringLiteral("delete from tempDepot"), {}},
        stock,
        {journalTotals(db, 1, QStringLiteral("sum(j.F_amount), 0, 0, 0, 0, 2")), {}},
        {journalTotals(db, -1, QStringLiteral("0, sum(j.F_amount), 0, 0, 0, 2")), {}},
        {used, {}},
        {summary, {}},
        {QStringLiteral("delete from tempDepot where F_flag <> 1"), {}},
        {QStringLiteral("update tempDepot set "
                        "F_totalprice = F_amount * (select p.F_price2 from T_PJinfo p where p.F_ID = tempDepot.F_PJid), "
                        "F_beginPrice = F_sale * (select p.F_price1 from T_PJinfo p where p.F_ID = tempDepot.F_PJid)"),
         {}},
        {QStringLiteral("update tempDepot set F_rate = F_salePrice / F_beginPrice where F_beginPrice <> 0"), {}},
    };
    for (const BoundStatement &s : steps)
        if (!run(db, s, error))
            return false;
    return true;
}

QString StockStatistics::resultSelect()
{
    return QStringLiteral("select g.F_ID, g.F_code, g.F_name, g.F_type, g.F_spec, g.F_address, g.F_unit, g.F_price1, "
                          "g.F_price2, g.F_amount, g.F_XQname, td.F_totalprice, td.F_begin, td.F_beginPrice, "
                          "td.F_enter, td.F_out, td.F_sale, td.F_salePrice, td.F_rate "
                          "from tempDepot as td join T_PJinfo as g on g.F_ID = td.F_PJid where td.F_flag = 1");
}

}  // namespace repairs
