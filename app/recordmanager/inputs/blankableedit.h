#pragma once

#include "app/recordmanager/inputs/blankpicker.h"

#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QKeyEvent>

// BlankPicker on a QDateEdit or QTimeEdit, which it stays for everything
// else (tests and windows find it as one).
template <typename Base>
class BlankableEdit : public Base, public BlankPicker {
public:
    explicit BlankableEdit(QWidget *parent) : Base(parent)
    {
        QObject::connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] { leaveBlank(); });
    }

protected:
    QString textFromDateTime(const QDateTime &dateTime) const override
    {
        return m_blank ? m_text : Base::textFromDateTime(dateTime);
    }
    // The blank text reads as the picker's own value, so that passing
    // through the picker neither changes nor "corrects" it (a text such as
    // 2023-02-30 would otherwise become a day).
    QValidator::State validate(QString &input, int &pos) const override
    {
        if (m_blank && input == m_text)
            return QValidator::Acceptable;
        return Base::validate(input, pos);
    }
    QDateTime dateTimeFromText(const QString &text) const override
    {
        if (m_blank && text == m_text)
            return Base::dateTime();
        return Base::dateTimeFromText(text);
    }
    QAbstractSpinBox::StepEnabled stepEnabled() const override
    {
        if (m_blank && !Base::isReadOnly())
            return QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        return Base::stepEnabled();
    }
    void stepBy(int steps) override
    {
        if (!m_blank) {
            Base::stepBy(steps);
            return;
        }
        leaveBlank();
        Base::setCurrentSectionIndex(0);
    }
    void focusInEvent(QFocusEvent *event) override
    {
        // The picker's sections are not in the blank text to be selected.
        if (m_blank)
            QAbstractSpinBox::focusInEvent(event);
        else
            Base::focusInEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (m_blank && !event->text().isEmpty() && event->text().at(0).isPrint()) {
            leaveBlank();
            Base::setCurrentSectionIndex(0);
        }
        Base::keyPressEvent(event);
    }
    void refresh() override
    {
        // Setting the same format makes the picker write its text anew.
        Base::setDisplayFormat(Base::displayFormat());
    }
};
