#pragma once

#include "app/rules/money.h"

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
        Money balance;      // "帐户余额："
        Money settled;      // "本次结款："
        Money discount;     // "优惠金额："
        Money toPay;        // "实结金额："
    };

    explicit TdlgFKman(QWidget *parent = nullptr);

    void setAmounts(const Amounts &amounts);
    // Taken when "确定" closes the dialog, which it does only while the
    // discount reads as a number.
    Amounts amounts() const;
    void setDisplayFormat(const QString &format);

private:
    NumberEdit *amountField(const QString &name, bool editable);
    void acceptIfReadable();

    NumberEdit *m_balance;
    NumberEdit *m_settled;
    NumberEdit *m_discount;
    NumberEdit *m_toPay;
    QLabel *m_caption;
};
