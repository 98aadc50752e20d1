#pragma once

#include <QDialog>

class QSpinBox;

// "软件当前设置": the decimals of quantities, prices and amounts. A change
// reaches the open windows through the display formats.
class TfrmSysInfoGl : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSysInfoGl(QWidget *parent = nullptr);

    // "确定"; true when the decimals were stored.
    bool confirm();

private:
    QSpinBox *m_amount;
    QSpinBox *m_price;
    QSpinBox *m_total;
};
