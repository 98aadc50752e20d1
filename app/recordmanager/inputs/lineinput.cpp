/*
 * Implements the single-line text input. It trims on save, limits typing to the column's width,
 * and lets a stored text that is unchanged pass problem() however long it is.
 */
#include "app/recordmanager/inputs/lineinput.h"

#include "app/recordmanager/inputs/textlimit.h"

#include <QLineEdit>

LineInput::LineInput(const FieldDef &field, int limit, QWidget *parent)
    : FieldInput(field, new QLineEdit(parent)), m_edit(static_cast<QLineEdit *>(widget())), m_limit(limit)
{
    TextLimit::apply(m_edit, m_limit);
}

QVariant LineInput::value() const
{
    // Leading and trailing spaces are dropped, and an empty text saves as ''.
    return nonNull(m_edit->text().trimmed());
}

void LineInput::setValue(const QVariant &value)
{
    // The untrimmed stored text is kept, so problem() can tell an untouched value from an edited
    // one.
    m_shown = value.toString();
    TextLimit::show(m_edit, m_shown, m_limit);
}

void LineInput::clear()
{
    setValue(QString());
}

QString LineInput::problem() const
{
    // A stored text goes back as it came, however long.
    if (m_edit->text() == m_shown)
        return QString();
    return TextLimit::problem(m_edit->text().trimmed(), m_limit);
}

void LineInput::applyReadOnly(bool readOnly)
{
    // A read-only line edit stays enabled, unlike the base behaviour that disables the widget.
    m_edit->setReadOnly(readOnly);
}
