/*
 * Provides the shared base of form inputs: the input object hangs under its widget as a child, so
 * it lives as long as the widget and can be found from it again. Read-only mode is applied through
 * a hook and shown as a tinted background.
 */
#include "app/recordmanager/inputs/fieldinput.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

// The widget becomes the QObject parent, so destroying the widget destroys the input.
FieldInput::FieldInput(const FieldDef &field, QWidget *widget) : QObject(widget), m_field(field), m_widget(widget)
{
    widget->setObjectName(field.widgetName);
}

FieldInput *FieldInput::of(const QWidget *widget)
{
    // Only direct children are searched, and the first FieldInput found is returned.
    return widget ? widget->findChild<FieldInput *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QString FieldInput::nonNull(const QString &text)
{
    // A null text becomes an empty but non-null string, which is bound as '' rather than NULL.
    return text.isNull() ? QStringLiteral("") : text;
}

void FieldInput::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    applyReadOnly(readOnly);
    QPalette palette = m_widget->palette();
    // A read-only input takes the window colour of the application palette as its base, and an
    // editable one takes the normal base colour back.
    palette.setColor(QPalette::Base,
                     QApplication::palette(m_widget).color(readOnly ? QPalette::Window : QPalette::Base));
    m_widget->setPalette(palette);
}

void FieldInput::applyReadOnly(bool readOnly)
{
    m_widget->setEnabled(!readOnly);
}
