// A list refreshed as its filter is typed: every keystroke while refreshing
// is quick, once the typing pauses while it is slow, and never a stale text.

#include "app/recordmanager/typingrefresh.h"

#include <QLineEdit>
#include <QThread>
#include <QtTest>

class TestTypingRefresh : public QObject {
    Q_OBJECT
private slots:
    void refreshesFollowTheTyping_data();
    void refreshesFollowTheTyping();
    void anotherRefreshDropsTheWaitingOne();
};

void TestTypingRefresh::refreshesFollowTheTyping_data()
{
    QTest::addColumn<int>("refreshMs");        // how long one refresh takes
    QTest::addColumn<QStringList>("seen");     // the texts the refreshes saw

    QTest::newRow("quick: every keystroke") << 0 << QStringList{"1", "10", "101"};
    // The first refresh shows it is slow; the rest wait for the pause.
    QTest::newRow("slow: once the typing pauses") << TypingRefresh::kQuickMs + 50 << QStringList{"1", "101"};
}

void TestTypingRefresh::refreshesFollowTheTyping()
{
    QFETCH(int, refreshMs);
    QFETCH(QStringList, seen);

    QLineEdit edit;
    QStringList texts;
    TypingRefresh typing(&edit, [&] {
        texts << edit.text();
        QThread::msleep(refreshMs);
    }, nullptr);
    QTest::keyClicks(&edit, QStringLiteral("101"));
    if (refreshMs > 0) {
        QVERIFY(typing.isWaiting());
        QCOMPARE(texts, QStringList{"1"});
    }
    QTRY_VERIFY_WITH_TIMEOUT(!typing.isWaiting(), TypingRefresh::kPauseMs * 5);
    QCOMPARE(texts, seen);
}

void TestTypingRefresh::anotherRefreshDropsTheWaitingOne()
{
    QLineEdit edit;
    int refreshes = 0;
    TypingRefresh typing(&edit, [&] {
        ++refreshes;
        QThread::msleep(TypingRefresh::kQuickMs + 50);
    }, nullptr);
    QTest::keyClicks(&edit, QStringLiteral("12"));
    QVERIFY(typing.isWaiting());
    typing.now();   // the find button
    QVERIFY(!typing.isWaiting());
    QTest::qWait(TypingRefresh::kPauseMs * 2);
    QCOMPARE(refreshes, 2);
}

QTEST_MAIN(TestTypingRefresh)
#include "tst_typingrefresh.moc"
