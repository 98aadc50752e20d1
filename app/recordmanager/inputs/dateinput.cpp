/*
 * Implements the day input on a blank-capable date edit. Stored dates, date-times and yyyy-MM-dd
 * texts are read as a day at midnight; anything else makes the input blank. Saves write a QDate,
 * and a new record starts today.
 */
#include "app/recordmanager/inputs/dateinput.h"

#include "app/recordmanager/inputs/blankableedit.h"

#include <QCalendarWidget>
#include <QDateEdit>

// The private constructor takes the edit with its full type, so it can be passed both as the
// picker and as the blank state.
DateInput::DateInput(const FieldDef &field, QWidget *parent) : DateInput(field, new BlankableEdit<QDateEdit>(parent)) {}

DateInput::DateInput(const FieldDef &field, BlankableEdit<QDateEdit> *edit) : DateTimeInput(field, edit, edit)
{
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    // Choosing today from the calendar of a blank input is a choice too.
    const auto chosen = [edit] { edit->leaveBlank(); };
    // Both clicking and activating a day in the calendar end the blank state, even when the day
    // chosen is the one already set.
    QObject::connect(edit->calendarWidget(), &QCalendarWidget::clicked, edit, chosen);
    QObject::connect(edit->calendarWidget(), &QCalendarWidget::activated, edit, chosen);
    edit->setDate(QDate::currentDate());
}

QDate DateInput::dayOf(const QVariant &stored)
{
    if (stored.typeId() == QMetaType::QDate)
        return stored.toDate();
    if (stored.typeId() == QMetaType::QDateTime)
        return stored.toDateTime().date();
    // Texts are trimmed and cut to ten characters, so "2024-01-05 08:30:00" reads as 2024-01-05;
    // anything that fails to parse gives an invalid day.
    return QDate::fromString(stored.toString().trimmed().left(10), Qt::ISODate);
}

QDateTime DateInput::read(const QVariant &stored) const
{
    const QDate day = dayOf(stored);
    return day.isValid() ? QDateTime(day, QTime(0, 0)) : QDateTime();
}

QVariant DateInput::written(const QDateTime &shown) const
{
    // The time of day is dropped; only the date is saved.
    return shown.date();
}

QDateTime DateInput::fresh() const
{
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}
