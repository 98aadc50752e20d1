/*
 * Specialises DateTimeInput for times of day. read() turns a stored time, date-time or text into a
 * date-time on a fixed day, written() turns the shown value back into text, and fresh() gives the
 * starting value.
 */
#include "app/recordmanager/inputs/timeinput.h"

#include "app/recordmanager/inputs/blankableedit.h"

#include <QRegularExpression>
#include <QTimeEdit>

namespace {

// The day a QTimeEdit keeps its times on.
const QDate kTimeDay(2000, 1, 1);

}  // namespace

TimeInput::TimeInput(const FieldDef &field, QWidget *parent) : TimeInput(field, new BlankableEdit<QTimeEdit>(parent)) {}

TimeInput::TimeInput(const FieldDef &field, BlankableEdit<QTimeEdit> *edit) : DateTimeInput(field, edit, edit)
{
    edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    edit->setDateTime(fresh());
}

QTime TimeInput::timeOf(const QVariant &stored)
{
    if (stored.typeId() == QMetaType::QTime)
        return stored.toTime();
    if (stored.typeId() == QMetaType::QDateTime)
        return stored.toDateTime().time();
    QString text = stored.toString().trimmed();
    // A date-time text: the time after the date.
    const qsizetype split = text.indexOf(QRegularExpression(QStringLiteral("[ T]")));
    // Text before a space or a T is dropped, so "yyyy-MM-dd 08:30:00" reads as 08:30:00; text with
    // neither is parsed whole.
    if (split >= 0)
        text = text.mid(split + 1);
    // ISO parsing takes 08:30 as well as 08:30:00; anything else gives an invalid time, which
    // read() turns into an invalid date-time.
    return QTime::fromString(text, Qt::ISODate);
}

QDateTime TimeInput::read(const QVariant &stored) const
{
    const QTime time = timeOf(stored);
    // Every time sits on kTimeDay, so two values differ only in their time.
    return time.isValid() ? QDateTime(kTimeDay, time) : QDateTime();
}

QVariant TimeInput::written(const QDateTime &shown) const
{
    return shown.time().toString(QStringLiteral("HH:mm:ss"));
}

QDateTime TimeInput::fresh() const
{
    const QTime now = QTime::currentTime();
    // Milliseconds are dropped, so a new value holds exactly what HH:mm:ss shows and what
    // written() saves.
    return QDateTime(kTimeDay, QTime(now.hour(), now.minute(), now.second()));
}
