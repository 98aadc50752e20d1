#pragma once

#include "app/recordmanager/inputs/blankpicker.h"

#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

// BlankPicker on a QDateEdit or QTimeEdit, which it stays for everything
// else (tests and windows find it as one).
//
// Days and times are typed with their separators too ("2024-1-5", "2024/1/5",
// "8:30"): "-", "/", "." and ":" move on to the next section, except right
// after a section that filled itself and moved on already, where the picker
// alone would skip a section and keep a day the user never typed.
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
        m_movedOn = false;
        // The picker's sections are not in the blank text to be selected.
        if (m_blank)
            QAbstractSpinBox::focusInEvent(event);
        else
            Base::focusInEvent(event);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        m_movedOn = false;
        Base::mousePressEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const QString typed = event->text();
        if (m_blank && !typed.isEmpty() && typed.at(0).isPrint()) {
            leaveBlank();
            Base::setCurrentSectionIndex(0);
        }
        if (typed.size() == 1 && QStringLiteral("-/.:").contains(typed)) {
            const int next = Base::currentSectionIndex() + 1;
            if (!m_movedOn && next < Base::sectionCount())
                Base::setSelectedSection(Base::sectionAt(next));
            m_movedOn = false;
            event->accept();
            return;
        }
        const int section = Base::currentSectionIndex();
        Base::keyPressEvent(event);
        m_movedOn = typed.size() == 1 && typed.at(0).isDigit() && Base::currentSectionIndex() != section;
    }
    void refresh() override
    {
        // Setting the same format makes the picker write its text anew.
        Base::setDisplayFormat(Base::displayFormat());
    }

private:
    bool m_movedOn = false;   // the last digit filled a section and moved on
};
