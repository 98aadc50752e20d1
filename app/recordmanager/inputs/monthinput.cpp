/*
 * Specialises DateTimeInput for calendar months. read() turns a stored value into midnight on the
 * first of its month, written() turns the shown value back into a date or "yyyy-MM" text, and
 * fresh() gives the starting value. The public monthOf() does the parsing for read() and for any
 * other caller.
 */
#include "app/recordmanager/inputs/monthinput.h"

#include "app/recordmanager/inputs/blankableedit.h"

#include <QDateEdit>
#include <QRegularExpression>

// The edit is created here and handed to the private constructor, so that constructor can set it
// up through its concrete type.
MonthInput::MonthInput(const FieldDef &field, bool storesDate, QWidget *parent)
    : MonthInput(field, storesDate, new BlankableEdit<QDateEdit>(parent))
{
}

MonthInput::MonthInput(const FieldDef &field, bool storesDate, BlankableEdit<QDateEdit> *edit)
    : DateTimeInput(field, edit, edit), m_storesDate(storesDate)
{
    edit->setDisplayFormat(QStringLiteral("yyyy-MM"));
    edit->setDateTime(fresh());
}

QDate MonthInput::monthOf(const QVariant &stored)
{
    QDate day;
    if (stored.typeId() == QMetaType::QDate)
        day = stored.toDate();
    else if (stored.typeId() == QMetaType::QDateTime)
        day = stored.toDateTime().date();
    else {
        // Captures year, month and an optional rest that starts with "-dd"; anything after the
        // day, such as a time, is allowed.
        static const QRegularExpression month(QStringLiteral("^(\\d{4})-(\\d{2})(-\\d{2}.*)?$"));
        const QString text = stored.toString().trimmed();
        const QRegularExpressionMatch m = month.match(text);
        if (m.hasMatch()) {
            day = QDate(m.captured(1).toInt(), m.captured(2).toInt(), 1);
            // A day that does not exist in its month, such as day 30 of month 02, passes the
            // pattern but fails the ISO check, so the text counts as junk and not as its month.
            if (!m.captured(3).isEmpty() && !QDate::fromString(text.left(10), Qt::ISODate).isValid())
                day = QDate();
        }
    }
    // A month above 12 gives an invalid QDate and so an invalid result; dates read from QDate or
    // QDateTime values are moved to the first of their month here.
    return day.isValid() ? QDate(day.year(), day.month(), 1) : QDate();
}

QDateTime MonthInput::read(const QVariant &stored) const
{
    const QDate month = monthOf(stored);
    return month.isValid() ? QDateTime(month, QTime(0, 0)) : QDateTime();
}

QVariant MonthInput::written(const QDateTime &shown) const
{
    const QDate first(shown.date().year(), shown.date().month(), 1);
    // A date column gets the first day itself; any other column gets the "yyyy-MM" text.
    if (m_storesDate)
        return first;
    return first.toString(QStringLiteral("yyyy-MM"));
}

QDateTime MonthInput::fresh() const
{
    const QDate today = QDate::currentDate();
    return QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0));
}
