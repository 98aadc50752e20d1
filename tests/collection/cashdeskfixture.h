#pragma once

#include "../estate/estatefixture.h"
#include "app/datamodule.h"
#include "app/grid/gridview.h"
#include "app/recordmanager/numberedit.h"
#include "collection/cashdesk/tfrmwuyefyjsgl.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

// The cash desk as the cashier works it in the tests: a shown window over
// the test database, its fields and buttons found by name.
namespace cashdesk {

inline QString pdfText(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline bool havePdfText()
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-v")});
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
}

// Runs work on the modal dialog of that class once it shows.
inline void whenOpens(const QString &className, bool *opened, const std::function<void(QDialog *)> &work)
{
    *opened = false;
    QTimer::singleShot(0, [className, opened, work] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != className)
            return;
        *opened = true;
        work(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

// The test's data module must exist before the operator logs in.
struct Desk {
    QDate today;   // the desk's clock: a test may move it on while the window is open
    TfrmWuyeFYjsgl window;
    // Template and data of each receipt printed; the data sets live only while it prints.
    QList<QPair<QString, ReportData>> printed;
    std::function<void(const ReportData &)> onPrint;

    explicit Desk(const QDate &day) : today(day), window(nullptr, [this] { return today; })
    {
        window.setReceiptOutput([this](const QString &name, const ReportData &data) {
            printed.append({name, data});
            if (onPrint)
                onPrint(data);
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    NumberEdit *amount(const char *name) const { return window.findChild<NumberEdit *>(QString::fromLatin1(name)); }
    double value(const char *name) const { return amount(name)->value(); }
    // Types into a panel figure as the cashier does, and leaves it.
    void type(const char *name, const QString &text)
    {
        NumberEdit *field = amount(name);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
    }
    QPushButton *button(const char *name) const
    {
        return window.findChild<QPushButton *>(QString::fromLatin1(name));
    }
    void findArea(const QString &area, const QString &search = QString())
    {
        window.findChild<QComboBox *>(QStringLiteral("cbbXQname"))->setEditText(area);
        window.findChild<QLineEdit *>(QStringLiteral("edtQRYcode"))->setText(search);
        button("btnQRY")->click();
    }
    void chooseHousehold(const QString &room)
    {
        GridView *grid = window.householdGrid();
        grid->setCurrentRow(grid->findRow(QStringLiteral("F_code"), room));
    }
    int feeRow(const QString &feeName) const
    {
        return window.feeGrid()->findRow(QStringLiteral("F_SFname"), feeName);
    }
    // Ticks a fee row as a click on its tick box does.
    bool tick(const QString &feeName, bool on = true)
    {
        GridView *grid = window.feeGrid();
        const QModelIndex cell = grid->model()->index(feeRow(feeName), grid->columnOfField(QStringLiteral("F_JFflag")));
        return grid->model()->setData(cell, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    QStringList feeNames() const
    {
        QStringList out;
        for (int r = 0; r < window.feeGrid()->rowCount(); ++r)
            out << window.feeGrid()->value(r, QStringLiteral("F_SFname")).toString();
        return out;
    }
    // The discount dialog opened by "优惠", with a discount typed and "确定" or "关闭".
    bool grantDiscount(double discount, bool confirm = true)
    {
        bool opened = false;
        whenOpens(QStringLiteral("TdlgFKman"), &opened, [discount, confirm](QDialog *dialog) {
            dialog->findChild<NumberEdit *>(QStringLiteral("ceYHprice"))->setValue(discount);
            dialog->findChild<QPushButton *>(confirm ? QStringLiteral("btnOK") : QStringLiteral("btnClose"))->click();
        });
        button("btnDiscount")->click();
        return opened;
    }
};

}  // namespace cashdesk
