/*
 * Picks the editor and the decimal limit for a grid cell. The table's column definition decides
 * when one is found; otherwise the value held in the cell does.
 */
#include "app/grid/cellinput.h"

#include "app/rules/cellvalue.h"
#include "app/rules/money.h"
#include "app/rules/numberformat.h"
#include "db/tables.h"

namespace {

CellInput number(const QString &displayFormat)
{
    // A money display format limits the input to Money::kDecimals decimals; any other format gives
    // -1, no limit.
    return {Editor::Number, NumberFormat::isMoney(displayFormat) ? Money::kDecimals : -1};
}

// An undescribed column: what its value is. A whole value may sit in a column
// of fractions, so numbers take any decimals there.
CellInput byValue(const QString &displayFormat, const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return {Editor::Date};
    return CellValue::isNumeric(value) ? number(displayFormat) : CellInput{};
}

}  // namespace

CellInput CellInput::of(const QString &table, const QString &field, const QString &displayFormat,
                        const QVariant &value)
{
    // An empty table name skips the lookup; an unknown table or field ends up in byValue.
    const db::TableDef *t = table.isEmpty() ? nullptr : db::findTable(table);
    return of(t ? t->column(field) : nullptr, displayFormat, value);
}

CellInput CellInput::of(const db::ColumnDef *column, const QString &displayFormat, const QVariant &value)
{
    if (!column)
        return byValue(displayFormat, value);
    switch (column->type) {
    case db::ColumnType::Id:
    case db::ColumnType::Int:
    case db::ColumnType::Bit:
        // Ids and bits take the whole-number editor too, with zero decimals.
        return {Editor::Integer, 0};
    case db::ColumnType::Float:
    case db::ColumnType::Numeric:
        return number(displayFormat);
    case db::ColumnType::Date:
        return {Editor::Date};
    case db::ColumnType::Text:
    case db::ColumnType::LongText:
    case db::ColumnType::Time:
        // Text and time columns fall through to the default Line editor.
        break;
    }
    return {};
}
