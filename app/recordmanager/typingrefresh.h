#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class QLineEdit;

// Refreshes a list as the user types its filter: at once while refreshing is
// quick, and once the typing pauses while it is slow, so that on a long list
// every keystroke does not wait for a query of its own. Every other way of
// refreshing (the find button, a changed choice) goes through now(),
// which drops a refresh still waiting for the pause and keeps the timing
// current.
class TypingRefresh : public QObject {
public:
    static constexpr int kQuickMs = 150;   // a refresh this fast follows each keystroke
    static constexpr int kPauseMs = 400;   // else the typing must pause this long

    TypingRefresh(QLineEdit *edit, std::function<void()> refresh, QObject *parent);

    void now();
    bool isWaiting() const { return m_pause.isActive(); }

private:
    void typed();

    std::function<void()> m_refresh;
    QTimer m_pause;
    qint64 m_lastMs = 0;
};
