#pragma once

#include "app/recordmanager/recordlistwindow.h"
#include "fees/rules/payablefees.h"

#include <optional>

class PendingBatch;
class QTabWidget;
class TickDateEdit;

namespace fees {
class LedgerGeneration;
}

// "应交物业费用管理": the payable-fee records of one fee item, chosen by
// charge kind and item on the left; two pages over the same pending batch
// (by usage, by quantity) whose tabs stay hidden, the page following the
// kind. Records are billed for a whole area, re-dated, or typed into the
// grid, and written or dropped as one batch. Paid records stay as they are.
class TfrmWYFYscgl : public RecordListWindow {
    Q_OBJECT
public:
    explicit TfrmWYFYscgl(QWidget *parent = nullptr, const QDate &today = QDate::currentDate());
    ~TfrmWYFYscgl() override;

    fees::CurrentFee currentFee() const { return m_fee; }
    PendingBatch &batch() { return *pendingBatch(); }
    GridView *usageGrid() const { return m_usageGrid; }      // DBGridEh1, page " 按 用 量 "
    GridView *quantityGrid() const { return m_quantityGrid; }    // DBGridEh2, page " 按 面 积 "
    bool usagePageShown() const;

    // The charge kind of cbbListType, then the first item of that kind.
    void chooseKind();
    // The item of the current row of vleList.
    void chooseItem();

    // The generated rows join the batch: batch editing, grids read-only.
    void addGenerated(const fees::LedgerGeneration &generation);
    // The dates of the date dialog go into the batch; false when refused
    // (the refusal was shown) or nothing changed.
    bool applyDateChange(const fees::PayableFees::DateChange &change);

    // The program's pictures: the edit windows and the two dialogs.
    Q_INVOKABLE QList<QWidget *> snapshotCompanions();

protected:
    BoundStatement listStatement() const override;
    void openWindow() override;
    void applyDisplayFormats() override;
    ReportData reportData() const override;

private:
    static ListWindowDef definition();
    void buildPages();
    void buildLeftPanel();
    void buildDateFilter();
    void showPage(bool usage);
    bool currentRowPaid() const;
    QString shownDeadline() const;

    void changeRecord();
    void removeRecord();
    void addLedger();
    void editDates();
    // The windows of the other payable-fee functions.
    void openEditWindow(int mode);
    void openLedgerDialog();
    std::optional<fees::PayableFees::DateChange> openDateDialog();

    QDate m_today;
    fees::CurrentFee m_fee;
    QTabWidget *m_pages = nullptr;
    GridView *m_usageGrid = nullptr;
    GridView *m_quantityGrid = nullptr;
    ValueListPanel *m_items = nullptr;
    TickDateEdit *m_from = nullptr;
    TickDateEdit *m_to = nullptr;
};
