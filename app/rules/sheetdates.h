#pragma once

#include <QList>
#include <QStringView>
#include <QVariant>

// Dates in spreadsheets are numbers of days with a number format that shows
// them as dates. This tells which formats do, and turns such a number into a
// QDate, or a QDateTime when the format shows a time of day.
namespace sheets {

enum class DateKind { None, Date, DateTime };

// The kind of a built-in format number (14 to 22, 45 to 47, and the East
// Asian date and time formats 27 to 36 and 50 to 58).
DateKind builtInDateKind(int formatId);
// The kind of a format code: a date when it shows a day, month, year or hour,
// reading only the first section and nothing inside quotes or brackets.
DateKind dateKindOfCode(QStringView code);

// The day count from 1899-12-30 (Excel's 1900 system, whose day 60 is the
// 29 February 1900 that never was) or from 1904-01-01 (the 1904 system).
QVariant dateFromSerial(double serial, DateKind kind, bool system1904);

} // namespace sheets
