/*
 * Wraps a QPlainTextEdit as a field input: value() passes its whole text through nonNull,
 * setValue() shows a value's string form, and read-only goes straight to the editor.
 */
#include "app/recordmanager/inputs/memoinput.h"

#include <QPlainTextEdit>

MemoInput::MemoInput(const FieldDef &field, QWidget *parent)
    : FieldInput(field, new QPlainTextEdit(parent)), m_memo(static_cast<QPlainTextEdit *>(widget()))
{
    // Without this, Tab would insert a tab character instead of moving to the next input.
    m_memo->setTabChangesFocus(true);
    m_memo->setMinimumHeight(60);
}

QVariant MemoInput::value() const
{
    return nonNull(m_memo->toPlainText());
}

void MemoInput::setValue(const QVariant &value)
{
    m_memo->setPlainText(value.toString());
}

void MemoInput::clear()
{
    m_memo->clear();
}

void MemoInput::applyReadOnly(bool readOnly)
{
    m_memo->setReadOnly(readOnly);
}
