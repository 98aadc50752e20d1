// A test that fails inside work run while a modal dialog waits: with the
// closer it ends at once with its failure (tst_failedtestcloser runs it).

#include "failedtestcloser.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>

class FailingInModal : public QObject {
    Q_OBJECT

private slots:
    void failsWhileADialogWaits()
    {
        QDialog dialog;
        QTimer::singleShot(0, [] { QVERIFY2(false, "failed inside the dialog"); });
        dialog.exec();
    }
};

VEL_WINDOW_TEST_MAIN(FailingInModal)
#include "failinginmodal_main.moc"
