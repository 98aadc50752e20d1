#include "failedtestcloser.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>

FailedTestCloser::FailedTestCloser(QObject *parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &FailedTestCloser::closeModals);
    m_timer->start();
}

void FailedTestCloser::closeModals()
{
    if (!QTest::currentTestFailed())
        return;
    // One at a time: closing the topmost lets the exec() below it return.
    // done() rather than reject(): a window that asks before it closes
    // would keep the test waiting again.
    if (QWidget *modal = QApplication::activeModalWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->hide();
    }
}
