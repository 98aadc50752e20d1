#include "maintenance/rules/dataclearing.h"

#include "app/rules/dataservices.h"
#include "collection/rules/moneytrail.h"
#include "db/conflict.h"
#include "db/transactionguard.h"
#include "repairs/rules/stock.h"
#include "repairs/rules/stockstatistics.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

QString clearedRepairsJournal()
{
    return QStringLiteral("insert into T_pjJHrec(F_PJcode,F_editDate,F_amount,F_memo1,F_price1,F_price2,F_OperName,"
                          "F_OperFlag,F_XQname) "
                          "select p.F_code, :today, u.F_amount, '报修记录清理', p.F_price1, p.F_price2, :operName, "
                          ":flag, p.F_XQname from T_PJinfo p join "
                          "(select F_PJid, sum(F_amount) as F_amount from (%1) x group by F_PJid) u "
                          "on u.F_PJid = p.F_ID where u.F_amount <> 0")
        .arg(repairs::StockStatistics::usedParts());
}

}  // namespace

const QList<DataClearing::Group> &DataClearing::groups()
{
    static const QList<Group> list{
        {QStringLiteral("楼宇信息资料"), {{QStringLiteral("delete from T_XQinfo")}}},
        {QStringLiteral("房屋信息档案"), {{QStringLiteral("delete from T_FCinfo")}}},
        {QStringLiteral("小区公共设施"), {{QStringLiteral("delete from T_publicSet")}}},
        {QStringLiteral("保洁绿化"), {{QStringLiteral("delete from T_BJinfo")}}},
        {QStringLiteral("保安巡逻"), {{QStringLiteral("delete from T_XLinfo")}}},
        // The parts' journal goes with them: new parts that take a cleared
        // code must not inherit old receipts and returns.
        {QStringLiteral("配件管理"), {{QStringLiteral("delete from T_pjInfo")}, {QStringLiteral("delete from T_pjJHrec")}}},
        {QStringLiteral("物业收费项目"), {{QStringLiteral("delete from T_FYinfo")}}},
        {QStringLiteral("公摊费用项目"), {{QStringLiteral("delete from T_GTdetail")}, {QStringLiteral("delete from T_GTinfo")}}},
        // The fee types stay: the charge kinds of billing depend on them.
        {QStringLiteral("选项..."), {{QStringLiteral("delete from t_code where F_type <> 'sftype'")}}},
        {QStringLiteral("物业应交费用"), {{QStringLiteral("delete from T_wyFYrec where F_GTflag = 0")}}},
        {QStringLiteral("物业公摊费用"),
         {{QStringLiteral("delete from T_wyFYrec where F_GTflag = 1")}, {QStringLiteral("delete from T_wyGTrec")}}},
        // The money trail goes with the movements it records, so that it
        // still adds up to the receipts and the balances that remain.
        {QStringLiteral("住户交费记录"),
         {{QStringLiteral("delete from T_wyFKrec")},
          {QStringLiteral("update T_wyFYrec set F_JFflag = 0, F_JFcode = ''")},
          {QStringLiteral("delete from T_moneyTrail where F_kind = :paid or F_kind = :cancelled"),
           {{QStringLiteral("paid"), collection::MoneyTrail::payment()},
            {QStringLiteral("cancelled"), collection::MoneyTrail::cancellation()}}}}},
        {QStringLiteral("住户预交款"),
         {{QStringLiteral("delete from T_yskREC")},
          {QStringLiteral("delete from T_moneyTrail where F_kind = :kind"),
           {{QStringLiteral("kind"), collection::MoneyTrail::prepayment()}}}}},
        {QStringLiteral("车位管理"), {{QStringLiteral("delete from T_carPos")}}},
        // The parts the repairs used stay out of stock: a journal line per
        // part says so, or its stock could no longer be traced.
        {QStringLiteral("报修管理"),
         {{clearedRepairsJournal(), {{QStringLiteral("flag"), repairs::Stock::kClearedRepairs}}, true},
          {QStringLiteral("delete from t_ZHBX")},
          {QStringLiteral("delete from t_ZHBXdetail")}}},
        {QStringLiteral("建议意见"), {{QStringLiteral("delete from T_YJinfo")}}},
    };
    return list;
}

bool DataClearing::clear(QSqlDatabase db, const QList<int> &chosen, QString *error, const QString &operatorName,
                         const QDate &today)
{
    const QVariantMap stamp{{QStringLiteral("operName"), operatorName}, {QStringLiteral("today"), today}};
    bool cleared = false;
    db::retryOnConflict([&] { cleared = clearOnce(db, chosen, stamp, error); });
    return cleared;
}

bool DataClearing::clearOnce(QSqlDatabase db, const QList<int> &chosen, const QVariantMap &stamp, QString *error)
{
    // The locks of every writer of money and fees: a payment, a prepayment or
    // a bill waits for the clearing, or the clearing for it, so that none
    // lands between two of its statements (a receipt whose records were just
    // reset, say).
    db::TransactionGuard guard(db);
    for (const QString &key : db::TransactionGuard::moneyKeys())
        guard.lock(key);
    if (!guard.isActive()) {
        if (error)
            *error = guard.errorText();
        return false;
    }
    for (int i = 0; i < groups().size(); ++i) {
        if (!chosen.contains(i))
            continue;
        for (const Statement &statement : groups().at(i).statements) {
            QVariantMap binds = statement.binds;
            if (statement.stamped)
                binds.insert(stamp);
            QSqlQuery query(db);
            if (!DataServices::Execute(query, statement.sql, binds)) {
                db::noteError(query.lastError());
                if (error)
                    *error = query.lastError().text();
                return false;
            }
        }
    }
    if (!guard.commit()) {
        if (error)
            *error = guard.errorText();
        return false;
    }
    return true;
}
