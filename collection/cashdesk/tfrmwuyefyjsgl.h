#pragma once

#include "app/report/reportdata.h"
#include "app/rules/money.h"
#include "app/rules/pendingbatch.h"
#include "collection/rules/cashdesklists.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <memory>

class GridView;
class NumberEdit;
class PendingBatchModel;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class CashDeskReceipt;

// "物业交费管理": the cashier's desk. The cashier picks an area, finds a
// household, ticks the unpaid fee records paid now (the ticks are held in a
// pending batch that is never written: the payment marks the records), may
// grant a discount, and takes the payment. The receipt is printed after the
// payment is stored, with the number stored.
class TfrmWuyeFYjsgl : public QDialog {
    Q_OBJECT
public:
    // Where a receipt goes: the preview with printing by default.
    using ReceiptOutput = std::function<void(const QString &templateName, const ReportData &data)>;

    static const QString kTemplate;   // "frWuyeFYjsGL"
    // What the number line of a receipt printed before any payment says.
    static QString previewMark() { return QStringLiteral("预览 · 未收款"); }

    // today: the date of this moment, asked at each payment (a desk may stay
    // open past midnight).
    explicit TfrmWuyeFYjsgl(QWidget *parent = nullptr, std::function<QDate()> today = &QDate::currentDate);
    ~TfrmWuyeFYjsgl() override;

    void setReceiptOutput(const ReceiptOutput &output) { m_receiptOutput = output; }

    GridView *householdGrid() const { return m_households; }
    GridView *feeGrid() const { return m_fees; }
    PendingBatch &feeBatch() { return m_batch; }

    // The household list of the area and search texts.
    void FindHouseholds();
    // The fee list of the current household under the filter.
    void LoadUnpaidFees();
    // The payment panel from the household and its fee list.
    void ShowHouseholdTotals();
    // 1: sum of all amounts; 2: sum of the ticked amounts; 3: number of ticked rows.
    Money SumFees(int mode) const;
    void ShowDiscountDialog();
    void takePayment();
    void printReceipt();
    void designReceipt();

    // The program's pictures: the discount dialog.
    Q_INVOKABLE QList<QWidget *> snapshotCompanions();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildHouseholdSide(class QBoxLayout *into);
    void buildFeeSide(class QBoxLayout *into);
    void buildPanel(class QBoxLayout *into);
    NumberEdit *amountField(const QString &name, bool editable);
    void areaChanged();
    void householdChanged();
    void filterClicked(int item);
    void refreshFees();
    void ticksChanged();
    void tickAll(bool ticked);
    void reselect();
    void feeSumChanged();
    void dueChanged();
    Money balanceOf(int household) const;
    // A panel figure; zero while its text is not a number.
    static Money amountIn(const NumberEdit *field);
    QList<int> tickedIds() const;
    std::unique_ptr<CashDeskReceipt> receiptOf(const QString &receiptNumber, const QDate &day) const;
    void outputReceipt(const CashDeskReceipt &receipt);

    std::function<QDate()> m_today;
    bool m_opened = false;
    QString m_searchedArea;   // the area of the household list shown
    PendingBatch m_batch;
    PendingBatchModel *m_feeModel;
    QSqlQueryModel *m_householdModel;
    ReceiptOutput m_receiptOutput;

    QComboBox *m_area;
    QLineEdit *m_search;
    GridView *m_households;
    GridView *m_fees;
    QButtonGroup *m_filter;
    QDateEdit *m_month;
    QComboBox *m_feeName;

    QLineEdit *m_room;
    QLineEdit *m_owner;
    NumberEdit *m_listedCount;
    NumberEdit *m_listedTotal;
    NumberEdit *m_tickedCount;
    NumberEdit *m_feeSum;
    NumberEdit *m_balance;
    NumberEdit *m_discount;
    NumberEdit *m_due;
    QDateEdit *m_paidOn;
    QComboBox *m_method;
    NumberEdit *m_tendered;
    NumberEdit *m_change;
    QLineEdit *m_memo;

    QPushButton *m_setup;
    QPushButton *m_print;
    QPushButton *m_discountButton;
    QPushButton *m_pay;
};
