#pragma once

#include "db/tabledef.h"

#include <QString>
#include <QVariant>

// One value of a workbook on its way into a table column: the plain text the
// result grid shows, and the value of the column's type the insert binds.
class ImportValue {
public:
    // Why a value does not fit its column.
    enum class Problem { None, NotNumber, NotDate, TooLong, OutOfRange };

    // A number as plain text (no exponent, no trailing ".0"), a date as
    // yyyy-MM-dd (with HH:mm:ss when it has a time of day), a text as it is;
    // an empty cell as an empty text.
    static QString text(const QVariant &cell);

    // The value for a column of the given description: a number for number
    // columns (from a number cell or a numeric text, blanks trimmed), a QDate
    // for date columns (from a date cell or a text such as 2024-03-01,
    // 2024/3/1 or 2024.3.1), a text for text columns (never cut). An empty
    // value gives NULL for number and date columns and '' for texts.
    // A number beyond the largest amount (or, for a whole-number column,
    // beyond a 32-bit integer) is out of range: multiplied by a price it
    // would make an amount no receipt can hold.
    // problem says why the value cannot be taken; the result is then null.
    static QVariant convert(const QVariant &cell, const db::ColumnDef &column, Problem *problem);

    // A date written as year, month and day with '-', '/' or '.' between
    // them, optionally followed by a time of day; invalid when it is none.
    static QDate parseDate(const QString &text);
};
