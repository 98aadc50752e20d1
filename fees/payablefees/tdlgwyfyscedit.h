#pragma once

#include "fees/rules/ledgergeneration.h"

#include <QDate>
#include <QDialog>

class RecordForm;

// "物业费用台帐生成": bills one residential area for one period with the fee
// item chosen in the payable-fee window. "确定" tells how many houses will be
// billed and what they owe, and asks again when the area already has records
// of the item in that month; the rows then join the window's pending batch.
class TDLGwyfySCedit : public QDialog {
    Q_OBJECT
public:
    explicit TDLGwyfySCedit(const fees::CurrentFee &fee, QWidget *parent = nullptr,
                            const QDate &today = QDate::currentDate());

    // Shows the dialog; true when rows were prepared and should join the batch.
    bool run();
    // The rows prepared by the last "确定".
    const fees::LedgerGeneration &generation() const { return m_generation; }

    // "确定": the checks and questions; closes with OK when the rows are ready.
    void confirm();

private:
    fees::LedgerRequest request() const;
    bool askToBill() const;

    fees::CurrentFee m_fee;
    QDate m_today;
    fees::LedgerGeneration m_generation;
    RecordForm *m_form;
};
