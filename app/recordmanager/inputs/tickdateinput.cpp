/*
 * Maps a TickDateEdit to a stored value through EmptyDate. The field's OpenEnd flag chooses
 * between the open-end rules and the no-date rules, both when reading and when writing.
 */
#include "app/recordmanager/inputs/tickdateinput.h"

#include "app/recordmanager/inputs/tickdateedit.h"
#include "estate/rules/emptydate.h"

using estate::EmptyDate;

TickDateInput::TickDateInput(const FieldDef &field, QWidget *parent)
    : FieldInput(field, new TickDateEdit(parent)), m_edit(static_cast<TickDateEdit *>(widget()))
{
}

bool TickDateInput::openEnd() const
{
    return field().flags.testFlag(OpenEnd);
}

QVariant TickDateInput::value() const
{
    return openEnd() ? EmptyDate::endOrOpen(m_edit->date(), m_edit->isTicked())
                     : EmptyDate::startOrNone(m_edit->date(), m_edit->isTicked());
}

void TickDateInput::setValue(const QVariant &value)
{
    const QDate stored = EmptyDate::fromStored(value);
    const bool none = openEnd() ? EmptyDate::isOpenEnd(stored) : EmptyDate::isNone(stored);
    // A marker shows unticked on today, so ticking offers a current day. Any other date shows
    // ticked, as stored.
    m_edit->set(none ? QDate::currentDate() : stored, !none);
}

void TickDateInput::clear()
{
    m_edit->set(QDate::currentDate(), false);
}
