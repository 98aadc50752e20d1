/*
 * Describes the two payable-fee statistics windows on T_wyFYrec. Both start from crossTable, which
 * sets the shared criteria and a pivot with one money column per fee item placed before
 * F_totalPrice. Each window's queryStep passes the pivot names, criteria and area scope to
 * FeeCrossTable::fillPayable, and the grids then read everything from tempFYrec. The detail window
 * asks for one row per deadline and may add a minimum total or a deadline bound from the step
 * values. The summary has three pages, and the page index picks the household, building or area
 * level.
 */
#include "fees/statistics/feestatisticsdefs.h"

#include "access/rules/session.h"
#include "app/recordmanager/describe.h"
#include "fees/rules/feecrosstable.h"

namespace {

using Match = ClauseBuilder::Match;
using namespace describe;
using fees::FeeCrossTable::Level;

// The filters of both windows, on the columns of the payable-fee records.
QList<CriterionDef> payableCriteria()
{
    // Building and room codes match by prefix, and the handler is chosen from the distinct
    // non-empty employee names in t_code. The deadline range on F_SFdate comes last.
    QList<CriterionDef> c{
        criterion(CriterionDef::Area, "小区名称：", "F_XQname", "cbbXQname"),
        criterion(CriterionDef::Text, "楼 幢 号：", "F_LDcode", "edtLDcode", Match::Prefix),
        criterion(CriterionDef::Text, "房间编号：", "F_FZcode", "edtFZcode", Match::Prefix),
        criterion(CriterionDef::Text, "业主姓名：", "F_FZname", "edtFZname"),
        criterion(CriterionDef::Lookup, "经 手 人：", "F_empName", "cbbEmpName", Match::Contains,
                  "select distinct F_name from t_code where (F_name <> '') and F_type = 'empname' order by F_name"),
        criterion(CriterionDef::Text, "备    注：", "F_memo1", "edtMemo1"),
    };
    return c << dateRange("交费限期：自", "F_SFdate");
}

GridColumns householdColumns()
{
    return {titled(column("F_FZcode", "房间编号")), column("F_FZname", "业主姓名", 90),
            column("F_XQname", "小区名称", 120), column("F_LDcode", "楼幢号", 70)};
}

GridColumn totalColumn()
{
    return summed(column("F_totalPrice", "费用合计", 90));
}

ResultPageDef page(const char *caption, const char *grid, const char *key, GridColumns columns, const char *orderBy,
                   const char *report, const char *exportTitle)
{
    ResultPageDef p;
    p.caption = QString::fromUtf8(caption);
    p.gridName = QString::fromLatin1(grid);
    p.gridKey = QString::fromLatin1(key);
    // The total column is always appended after the page's own columns, so it is every page's last
    // column.
    p.columns = columns << totalColumn();
    p.selectSql = QStringLiteral("select * from tempFYrec ");
    p.orderBy = QString::fromLatin1(orderBy);
    p.reports = {{QStringLiteral("打印格式一"), QString::fromLatin1(report)}, {QStringLiteral("打印格式二"), QString()}};
    p.exportTitle = QString::fromUtf8(exportTitle);
    return p;
}

StatisticsWindowDef crossTable(const char *className, const char *caption)
{
    StatisticsWindowDef d;
    d.className = QString::fromLatin1(className);
    d.caption = QString::fromUtf8(caption);
    d.table = QStringLiteral("T_wyFYrec");
    d.formatClass = 4;
    d.sortMode = GridView::SortMode::AnyButMemo;
    d.criteria = payableCriteria();
    d.criteriaPerRow = 4;
    // The item columns are placed before F_totalPrice, so the total follows all of them.
    d.pivot = FeeStatisticsDefs::feeItemColumns(QStringLiteral("F_totalPrice"));
    return d;
}

}  // namespace

PivotDef FeeStatisticsDefs::feeItemColumns(const QString &beforeField)
{
    PivotDef p;
    p.columnPrefix = QStringLiteral("F_SZ");
    // The order of the items fixes which column is whose.
    p.namesSql = QStringLiteral("select F_name from T_FYinfo order by F_ID");
    p.valueColumn.width = 80;
    p.valueColumn.footerType = GridColumn::FooterSum;
    p.beforeField = beforeField;
    // Fifteen template columns match the warning: when more than 15 items have amounts, format one
    // prints only the first 15.
    p.templateColumns = 15;
    p.templateWarning = QStringLiteral("有金额的费用项目超过15项，打印格式一只打印前15项费用；"
                                       "要看到全部费用项目，请用\"打印格式二\"或\"导出\"。");
    return p;
}

StatisticsWindowDef FeeStatisticsDefs::detail()
{
    StatisticsWindowDef d = crossTable("TfrmYJFYdetailTJ", "应交费用明细统计");
    d.gridKey = QStringLiteral("yjfydetailtj");
    d.columns = householdColumns() << column("F_SFdate", "交费期限", 90) << totalColumn();
    d.selectSql = QStringLiteral("select * from tempFYrec ");
    d.orderBy = QStringLiteral("order by F_XQname,F_LDcode,F_FZcode,F_SFdate");
    d.reports = {{QStringLiteral("打印格式一"), QStringLiteral("frYJFYdetailTJ")},
                 {QStringLiteral("打印格式二"), QString()}};
    d.exportTitle = QStringLiteral("应交费用明细统计");
    // minTotal and dueBy are present only when the window put them into the values. dueBy adds a
    // bound on F_SFdate: with 30 days back, only records due on or before the date 30 days ago
    // remain.
    d.queryStep = [](QSqlDatabase db, const StatisticsQuery &q, QString *error) {
        fees::FeeCrossTable::Request r;
        r.feeItems = q.pivotNames;
        r.criteria = q.criteria;
        r.scope = Session::current().areaScope();
        r.perDeadline = true;
        if (q.values.contains(QStringLiteral("minTotal")))
            r.minTotal = Money::fromVariant(q.values.value(QStringLiteral("minTotal")));
        if (q.values.contains(QStringLiteral("dueBy")))
            r.criteria.append(QStringLiteral(" and F_SFdate <= :dueBy "),
                              {{QStringLiteral(":dueBy"), q.values.value(QStringLiteral("dueBy"))}});
        return fees::FeeCrossTable::fillPayable(db, r, error);
    };
    return d;
}

StatisticsWindowDef FeeStatisticsDefs::total()
{
    StatisticsWindowDef d = crossTable("TfrmYJFYtotalTJ", "应交费用汇总统计");
    d.pages = {page(" 按用户汇总 ", "DBGridEh1", "yjfytotaltj", householdColumns(), "order by F_XQname,F_LDcode,F_FZcode",
                    "frYJFYtotalTJ", "应交费用(按用户)汇总统计列表"),
               page(" 按楼幢汇总 ", "DBGridEh2", "yjfytotaltj1",
                    {titled(column("F_XQname", "小区名称", 120)), column("F_LDcode", "楼幢号", 70),
                     summed(column("F_mainID", "用户数", 60))},
                    "order by F_XQname,F_LDcode", "frYJFYtotalTJ1", "应交费用(按楼幢)汇总统计列表"),
               page(" 按小区汇总 ", "DBGridEh3", "yjfytotaltj2",
                    {titled(column("F_XQname", "小区名称", 120)), summed(column("F_mainID", "用户数", 60))},
                    "order by F_XQname", "frYJFYtotalTJ2", "应交费用(按小区)汇总统计列表")};
    // The window's columns and reports start as those of the first page, by household.
    d.columns = d.pages.first().columns;
    // The menus of "打印" and "设置"; each page prints its own template.
    d.reports = d.pages.first().reports;
    d.queryStep = [](QSqlDatabase db, const StatisticsQuery &q, QString *error) {
        fees::FeeCrossTable::Request r;
        r.feeItems = q.pivotNames;
        r.criteria = q.criteria;
        r.scope = Session::current().areaScope();
        // Page 1 sums by building and page 2 by area; page 0 and any other index stay at household
        // level.
        r.level = q.page == 1 ? Level::Building : q.page == 2 ? Level::Area : Level::Household;
        return fees::FeeCrossTable::fillPayable(db, r, error);
    };
    return d;
}
