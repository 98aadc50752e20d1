#pragma once

#include "app/recordmanager/windowdefs.h"

#include <QString>
#include <QVariant>

namespace db {
struct ColumnDef;
}

// The input a grid cell is typed into, in the words of the edit forms: a
// whole number, a number, a calendar day, or the grid's own text editor
// (Editor::Line) for anything else. The column's declared type decides when
// the record set names its table (a date column is a day on SQLite too, where
// it holds text); otherwise the value in the cell does. Money and prices,
// shown in a money format, take four decimals: the rules compute money in
// ten-thousandths.
struct CellInput {
    Editor editor = Editor::Line;
    int decimals = -1;   // numbers: the most decimals typed; -1 for any

    bool isNumber() const { return editor == Editor::Integer || editor == Editor::Number; }

    // A cell of a field of table (empty when unknown) shown in displayFormat.
    static CellInput of(const QString &table, const QString &field, const QString &displayFormat,
                        const QVariant &value);
    // The same for a declared column, or nullptr when the column is not described.
    static CellInput of(const db::ColumnDef *column, const QString &displayFormat, const QVariant &value);
};
