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
    return nonNull(m_edit->text().trimmed());
}

void LineInput::setValue(const QVariant &value)
{
    TextLimit::show(m_edit, value.toString(), m_limit);
}

void LineInput::clear()
{
    TextLimit::show(m_edit, QString(), m_limit);
}

void LineInput::applyReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
}
