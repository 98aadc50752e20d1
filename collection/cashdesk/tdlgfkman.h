#pragma once

#include <QDialog>

class NumberEdit;
class QLabel;

// "收费窗口": the discount dialog of the cash desk. It shows the balance and
// the amount settled, takes the discount and shows what remains to pay; the
// desk takes the figures back only when "确定" closes it.
class TdlgFKman : public QDialog {
    Q_OBJECT
public:
    struct Amounts {
        double balance = 0;     // "帐户余额："
        double settled = 0;     // "本次结款："
        double discount = 0;    // "优惠金额："
        double toPay = 0;       // "实结金额："
    };

    explicit TdlgFKman(QWidget *parent = nullptr);

    void setAmounts(const Amounts &amounts);
    Amounts amounts() const;
    void setDisplayFormat(const QString &format);

private:
    NumberEdit *amountField(const QString &name, bool editable);

    NumberEdit *m_balance;
    NumberEdit *m_settled;
    NumberEdit *m_discount;
    NumberEdit *m_toPay;
    QLabel *m_caption;
};
