#pragma once

#include "fees/rules/payablefees.h"

#include <QDate>
#include <QDialog>

class RecordForm;

// "修改当前抄表日期": the previous date, this date and the payment deadline
// for the current payable-fee record, or with "作用于所有业主" for every
// record listed. The payable-fee window applies the change to its batch.
class TDLGggDateEdit : public QDialog {
    Q_OBJECT
public:
    explicit TDLGggDateEdit(QWidget *parent = nullptr, const QDate &today = QDate::currentDate());

    // The dates and the tick box as they stand.
    fees::PayableFees::DateChange change() const;

private:
    RecordForm *m_form;
};
