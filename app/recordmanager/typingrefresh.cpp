/*
 * Each keystroke refreshes at once while the last refresh took under kQuickMs and none is waiting
 * (the first keystroke always does); otherwise it restarts the pause timer.
 */
#include "app/recordmanager/typingrefresh.h"

#include <QLineEdit>

TypingRefresh::TypingRefresh(QLineEdit *edit, std::function<void()> refresh, QObject *parent)
    : QObject(parent), m_refresh(std::move(refresh))
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    connect(&m_pause, &QTimer::timeout, this, &TypingRefresh::now);
    connect(edit, &QLineEdit::textChanged, this, &TypingRefresh::typed);
}

void TypingRefresh::typed()
{
    if (m_lastMs < kQuickMs && !m_pause.isActive())
        now();
    else
        m_pause.start();
}

void TypingRefresh::now()
{
    m_pause.stop();
    QElapsedTimer clock;
    clock.start();
    m_refresh();
    // A refresh timed at 200 ms here makes later keystrokes wait for the pause.
    m_lastMs = clock.elapsed();
}
