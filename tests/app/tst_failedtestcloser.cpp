// A test that fails inside a modal dialog's work ends with its failure at
// once instead of waiting for the dialog until the time limit.

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

class TestFailedTestCloser : public QObject {
    Q_OBJECT

private slots:
    void aFailureInsideAModalDialogEndsTheTest()
    {
        QProcess failing;
        failing.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        failing.start(qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/failinginmodal"), QStringList());
        QVERIFY(failing.waitForStarted());
        const bool ended = failing.waitForFinished(30000);
        if (!ended)
            failing.kill();
        QVERIFY2(ended, "the failed test kept waiting for its dialog");
        const QString output = QString::fromUtf8(failing.readAll());
        QCOMPARE(failing.exitCode(), 1);
        QVERIFY2(output.contains(QStringLiteral("failed inside the dialog")), qPrintable(output));
        QVERIFY(clock.elapsed() < 30000);
    }
};

QTEST_GUILESS_MAIN(TestFailedTestCloser)
#include "tst_failedtestcloser.moc"
