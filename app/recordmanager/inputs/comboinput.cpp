/*
 * Implements the editable drop-down input. Its list is refilled on each focus-in by an event
 * filter, keeping the typed text. setValue() remembers the shown text, so a stored value that is
 * too long passes problem() untouched while an edited one is measured against the width.
 */
#include "app/recordmanager/inputs/comboinput.h"

#include "access/rules/session.h"
#include "app/datamodule.h"
#include "app/recordmanager/inputs/textlimit.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

ComboInput::ComboInput(const FieldDef &field, int limit, QWidget *parent)
    : FieldInput(field, new QComboBox(parent)), m_combo(static_cast<QComboBox *>(widget())), m_limit(limit)
{
    m_combo->setEditable(true);
    // Typed text is never added to the list, so the next fill is not mixed with entries the user
    // typed.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    TextLimit::apply(m_combo->lineEdit(), m_limit);
    m_combo->installEventFilter(this);
}

QVariant ComboInput::value() const
{
    return nonNull(m_combo->currentText().trimmed());
}

void ComboInput::setValue(const QVariant &value)
{
    // Dropping the selection first makes the value shown a plain text, even when it matches an
    // item.
    m_combo->setCurrentIndex(-1);
    m_shown = value.toString();
    TextLimit::show(m_combo->lineEdit(), m_shown, m_limit);
}

void ComboInput::clear()
{
    setValue(QString());
}

QString ComboInput::problem() const
{
    // A stored text goes back as it came, however long.
    if (m_combo->currentText() == m_shown)
        return QString();
    return TextLimit::problem(m_combo->currentText().trimmed(), m_limit);
}

bool ComboInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_combo && event->type() == QEvent::FocusIn)
        fill();
    // Returning false lets the combo handle its focus-in as usual after the list is filled.
    return false;
}

void ComboInput::fill()
{
    // Filling replaces the items and can change the text, so the text is kept here and restored
    // only if it changed.
    const QString text = m_combo->currentText();
    switch (field().editor) {
    case Editor::CodeList:
        dmData().FillCodeList(field().source, m_combo);
        break;
    case Editor::Lookup:
        dmData().FillCombo(field().source, m_combo);
        break;
    case Editor::Area: {
        // The Area list is built from the current session's area scope, so operators limited to
        // some areas see only those.
        const BoundStatement areas = Session::current().areaScope().areaNames();
        dmData().FillCombo(areas.sql, areas.binds, m_combo);
        break;
    }
    default:
        break;
    }
    if (m_combo->currentText() != text)
        TextLimit::show(m_combo->lineEdit(), text, m_limit);
}
