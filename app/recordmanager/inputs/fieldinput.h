#pragma once

#include "app/recordmanager/windowdefs.h"

#include <QObject>
#include <QVariant>

class QWidget;

// One input of an edit form: the widget the user types into, and the value it
// stands for. Each kind of input (line, memo, number, date, time, month,
// drop-down, tick box) is one subclass; the field factory makes them.
//
// A value shown with setValue() comes back from value() as it was stored
// until the user changes the input: no digits are lost to a display format,
// no text is cut to the input's length and no date is invented for an empty
// or unreadable one.
class FieldInput : public QObject {
    Q_OBJECT
public:
    const FieldDef &field() const { return m_field; }
    QWidget *widget() const { return m_widget; }

    // What a save writes.
    virtual QVariant value() const = 0;
    // Shows a stored value.
    virtual void setValue(const QVariant &value) = 0;
    // The empty state of a new record (no text, 0, today, unticked).
    virtual void clear() = 0;
    // Why the input cannot be saved as it stands (typed text that is not a
    // number); empty when it can.
    virtual QString problem() const { return QString(); }

    // A read-only input is tinted, so that it does not look like one to type into.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // The input the factory made around a widget, or null.
    static FieldInput *of(const QWidget *widget);

    // A text that binds as '' rather than NULL when empty.
    static QString nonNull(const QString &text);

protected:
    // The input lives as long as its widget.
    FieldInput(const FieldDef &field, QWidget *widget);

    // Read-only for typing (text and numbers) or disabled (pickers, drop-downs, tick boxes).
    virtual void applyReadOnly(bool readOnly);

private:
    FieldDef m_field;
    QWidget *m_widget;
    bool m_readOnly = false;
};
