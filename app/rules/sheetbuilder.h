#pragma once

#include "app/rules/workbook.h"

#include <QMap>

namespace sheets {

// Collects the cells of one sheet as a reader finds them and turns them into
// a table: the first row holding a value gives the column names, the rows
// below follow with the empty ones in between, and every row has one cell per
// column. Readers hand over only cells holding a value.
class SheetBuilder {
public:
    // row and column count from 0; rows may come in any order.
    void setCell(int row, int column, QVariant value);
    Sheet finish(const QString &name);

    int rowsSeen() const { return int(m_rows.size()); }

private:
    QMap<int, QVariantList> m_rows;
    int m_lastRow = -1;                   // cells of a row mostly come together
    QVariantList *m_lastCells = nullptr;
    int m_columnCount = 0;
};

// A header cell's text: numbers without a trailing ".0", dates as yyyy-MM-dd.
QString headerText(const QVariant &value);

} // namespace sheets
