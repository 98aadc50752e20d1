#pragma once

#include "app/recordmanager/statisticswindow.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

// "应交费用明细统计": what each household owes per fee item and deadline,
// narrowed besides the filters by a choice of three: every record, rows
// whose total reaches an amount, or records whose deadline lies a number of
// days back.
class TfrmYJFYdetailTJ : public StatisticsWindow {
    Q_OBJECT
public:
    explicit TfrmYJFYdetailTJ(QWidget *parent = nullptr);
    ~TfrmYJFYdetailTJ() override;

protected:
    void addStepValues(QVariantMap &values) const override;

private:
    void showChoice(int choice);

    QComboBox *m_choice;
    QDoubleSpinBox *m_amount;
    QLabel *m_amountUnit;
    QSpinBox *m_days;
    QLabel *m_daysUnit;
};
