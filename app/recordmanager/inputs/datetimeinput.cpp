/*
 * Keeps the value behind date, time and month pickers. setValue() stores the raw value, and either
 * shows it as a date-time or switches the picker to blank over a fresh date-time. value() hands
 * the raw value back while blank or while the picker still shows what was loaded, and otherwise
 * converts what the picker shows through written().
 */
#include "app/recordmanager/inputs/datetimeinput.h"

#include "app/recordmanager/inputs/blankpicker.h"

#include <QDateTimeEdit>

DateTimeInput::DateTimeInput(const FieldDef &field, QDateTimeEdit *edit, BlankPicker *blank)
    : FieldInput(field, edit), m_edit(edit), m_blank(blank)
{
}

bool DateTimeInput::keepsStored() const
{
    return m_blank->isBlank();
}

QVariant DateTimeInput::value() const
{
    if (m_blank->isBlank())
        return m_stored;
    const QDateTime shown = m_edit->dateTime();
    // m_loaded is what the picker held after loading, so a value the picker showed unchanged is
    // returned exactly as stored, digits and format included.
    return m_loaded.isValid() && shown == m_loaded ? m_stored : written(shown);
}

void DateTimeInput::setValue(const QVariant &value)
{
    m_stored = value;
    const QDateTime shown = read(value);
    if (shown.isValid()) {
        m_blank->leaveBlank();
        m_edit->setDateTime(shown);
        // Read back from the picker rather than kept from shown, since the picker may hold it
        // differently.
        m_loaded = m_edit->dateTime();
        return;
    }
    m_loaded = QDateTime();
    // The fresh date-time is set before showBlank, because a date change ends the blank state; it
    // is then where the user starts from. NULL shows an empty text.
    m_edit->setDateTime(fresh());
    m_blank->showBlank(value.isNull() ? QString() : value.toString());
}

void DateTimeInput::clear()
{
    m_stored = QVariant();
    m_loaded = QDateTime();
    // Leaving blank before setting the date keeps the cleared input showing today's value, not a
    // blank text.
    m_blank->leaveBlank();
    m_edit->setDateTime(fresh());
}
