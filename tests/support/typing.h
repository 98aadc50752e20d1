#pragma once

#include <QString>
#include <QWidget>
#include <QtTest>

// Types text into a widget as a keyboard does, one key event a character:
// QTest::keyClicks takes only ASCII, and Chinese is what the clerks type.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
