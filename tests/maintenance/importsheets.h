#pragma once

#include "app/rules/workbook.h"

#include <QDate>
#include <QSqlQuery>
#include <QStringList>

// Household sheets for the import tests: the columns of the shipped mapping
// (their captions as the first row), rows made up from their number.
namespace importtest {

inline QStringList householdColumns()
{
    return {QStringLiteral("小区名称"), QStringLiteral("楼幢号"), QStringLiteral("房间编号"),
            QStringLiteral("建筑面积"), QStringLiteral("业主姓名"), QStringLiteral("业主电话"),
            QStringLiteral("合同日期"), QStringLiteral("住户人数")};
}

// The row shown as sheet row n + 2 (the first row holds the column names).
inline sheets::Row householdRow(int n)
{
    sheets::Row row;
    row.sheetRow = n + 2;
    row.cells = {QStringLiteral("东区"), QStringLiteral("%1").arg(n / 100 + 1), QStringLiteral("R%1").arg(n),
                 80.5 + n % 7, QStringLiteral("业主%1").arg(n), double(13800000000LL + n),
                 QDate(2024, 1, 1).addDays(n % 365), double(n % 5 + 1)};
    return row;
}

inline sheets::Sheet householdSheet(int rows)
{
    sheets::Sheet sheet;
    sheet.name = QStringLiteral("住户");
    sheet.columns = householdColumns();
    sheet.rows.reserve(rows);
    for (int n = 0; n < rows; ++n)
        sheet.rows.append(householdRow(n));
    return sheet;
}

inline int countHouses()
{
    QSqlQuery q;
    q.exec(QStringLiteral("select count(*) from T_FCinfo"));
    return q.next() ? q.value(0).toInt() : -1;
}

}  // namespace importtest
