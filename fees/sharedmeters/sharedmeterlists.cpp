/*
 * Supplies the grid columns and the by-usage fee item names that the shared-meter windows and
 * dialogs build their grids and filters from. usageItemNames reads the names through the data
 * module, and the two column functions build fixed lists in display order.
 */
#include "fees/sharedmeters/sharedmeterlists.h"

#include "app/datamodule.h"

#include <QSqlQuery>

namespace SharedMeterLists {

namespace {

GridColumn column(const char *field, const char *caption, int width)
{
    GridColumn c;
    c.fieldName = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.width = width;
    return c;
}

}  // namespace

QStringList usageItemNames()
{
    QStringList names;
    QSqlQuery query = dmData().Query();
    // An empty list comes back when the query does not open; each row's first column gives one
    // name, in the order of the query's F_code sort.
    if (dmData().OpenQuery(query, kUsageItems))
        while (query.next())
            names << query.value(0).toString();
    return names;
}

GridColumns meterColumns()
{
    return {column("F_code", "编号", 70),      column("F_name", "名称", 130),
            column("F_type", "类型", 90),      column("F_amount", "读数", 80),
            column("F_XQname", "小区名称", 110), column("F_memo1", "备注", 160)};
}

GridColumns householdColumns()
{
    return {column("F_XQname", "小区名称", 110), column("F_LDcode", "楼幢编号", 70),
            column("F_FZcode", "房间编号", 70),  column("F_FZname", "业主姓名", 90),
            column("F_memo1", "备注", 140)};
}

}  // namespace SharedMeterLists
