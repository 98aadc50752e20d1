#pragma once

#include <QString>

// A date or time picker that can stand for a stored value it cannot show as
// a date or time (NULL, an unreadable text): it then shows that text instead
// of its date ("blank"), and leaves the blank state only when the user sets a
// value (arrow keys, typing, the calendar, a new date). While blank, the
// picker's own date or time is where the user starts from.
class BlankPicker {
public:
    virtual ~BlankPicker() = default;

    bool isBlank() const { return m_blank; }
    void showBlank(const QString &text)
    {
        m_blank = true;
        m_text = text;
        refresh();
    }
    void leaveBlank()
    {
        if (!m_blank)
            return;
        m_blank = false;
        refresh();
    }

protected:
    // Shows the text again after the state changed.
    virtual void refresh() = 0;

    bool m_blank = false;
    QString m_text;
};
