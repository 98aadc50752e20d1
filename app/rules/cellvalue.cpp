/*
 * Sorts database values into numbers or not, formats dates and times in fixed layouts, and spots
 * the stored empty-date marker; every function is static and keeps no state.
 */
#include "app/rules/cellvalue.h"

#include <QDateTime>

bool CellValue::isNumeric(const QVariant &value)
{
    // Only the held type counts, so a string such as "12" is not numeric, and Bool and Char fall
    // to default.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

QString CellValue::text(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        return value.toString();
    }
}

bool CellValue::isEmptyDate(const QString &text)
{
    return text.trimmed() == QLatin1String("1900-08-14");
}
