#pragma once

#include "app/recordmanager/recordlistwindow.h"
#include "fees/rules/payablefees.h"

// "物业公摊费用管理": the shared-fee records of the by-usage fee item chosen
// on the left, each with its shares below. A record reads one period of a
// shared meter and splits its usage and cost equally over the meter's
// households; a record with a paid share stays as it is.
class TfrmGTFYscgl : public RecordListWindow {
    Q_OBJECT
public:
    explicit TfrmGTFYscgl(QWidget *parent = nullptr);

    static ListWindowDef definition();

    const fees::CurrentFee &currentFee() const { return m_fee; }
    // The item of the current row of the fee item list.
    void chooseItem();
    ValueListPanel *feeItems() const { return m_items; }

    // The program's pictures: the edit window and the meter chooser.
    Q_INVOKABLE QList<QWidget *> snapshotCompanions();

protected:
    BoundStatement listStatement() const override;
    void openWindow() override;
    ReportData reportData() const override;

private:
    void buildLeftPanel();
    void fillItems();
    void openEditWindow(int mode);
    void changeRecord();
    void removeRecord();

    fees::CurrentFee m_fee;
    ValueListPanel *m_items = nullptr;
};
