#include "app/rules/programversion.h"

#include <QProcess>
#include <QtTest>

// Every program answers --version with the suite's one version, and the
// client does so without a display: scripts and package checks ask it on
// machines that have none.
class TestProgramVersion : public QObject {
    Q_OBJECT

private slots:
    void everyProgramPrintsTheSuiteVersion_data();
    void everyProgramPrintsTheSuiteVersion();
};

void TestProgramVersion::everyProgramPrintsTheSuiteVersion_data()
{
    QTest::addColumn<QString>("program");
    for (const char *program : {"velmora", "velconf", "velctl"})
        QTest::newRow(program) << QString::fromLatin1(program);
}

void TestProgramVersion::everyProgramPrintsTheSuiteVersion()
{
    QFETCH(QString, program);
    const QString binaries = qEnvironmentVariable("VELMORA_BIN_DIR");
    if (binaries.isEmpty())
        QSKIP("VELMORA_BIN_DIR is not set: run this test through ctest");

    // No display and no offscreen platform: a window system started here would fail.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(binaries + QLatin1Char('/') + program, {QStringLiteral("--version")});
    QVERIFY(p.waitForFinished(30000));
    const QString error = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(error));
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), program + QLatin1Char(' ') + programVersion() + QLatin1Char('\n'));
}

QTEST_GUILESS_MAIN(TestProgramVersion)
#include "tst_programversion.moc"
