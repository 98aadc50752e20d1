#pragma once

#include <QObject>

class QTimer;

// Ends a test that failed inside a modal dialog's helper. A QVERIFY that
// fails in work run while a dialog's exec() waits returns from that work
// only, and the dialog would wait for ever. Once the current test has
// failed, every modal window is closed, so exec() returns and the test ends
// with its failure instead of hanging until the time limit.
class FailedTestCloser : public QObject {
    Q_OBJECT
public:
    explicit FailedTestCloser(QObject *parent = nullptr);

private:
    void closeModals();

    QTimer *m_timer;
};

// QTEST_MAIN for tests of windows, with the closer.
#define VEL_WINDOW_TEST_MAIN(TestObject)                                               \
    int main(int argc, char *argv[])                                                   \
    {                                                                                  \
        QApplication app(argc, argv);                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                       \
        FailedTestCloser closer;                                                       \
        TestObject tc;                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                     \
        return QTest::qExec(&tc, argc, argv);                                          \
    }
