/*
 * Builds the discount dialog from four money fields, of which only the discount takes input; the
 * amount to pay follows the discount as it changes. The desk fills the fields through setAmounts
 * and reads them back with amounts(). "确定" closes the dialog only after the discount reads as a
 * number, while "关闭" rejects it.
 */
#include "collection/cashdesk/tdlgfkman.h"

#include "app/recordmanager/numberedit.h"
#include "app/rules/messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TdlgFKman::TdlgFKman(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TdlgFKman"));
    setWindowTitle(QStringLiteral("收费窗口"));
    setMinimumWidth(300);
    auto *layout = new QVBoxLayout(this);
    // The caption of the cash-only variant of this dialog; not shown here.
    m_caption = new QLabel(QStringLiteral("现金收费窗口"), this);
    m_caption->setObjectName(QStringLiteral("Label5"));
    m_caption->hide();
    layout->addWidget(m_caption);

    auto *form = new QFormLayout;
    m_balance = amountField(QStringLiteral("ceBankPrice"), false);
    m_settled = amountField(QStringLiteral("ceJSprice"), false);
    m_discount = amountField(QStringLiteral("ceYHprice"), true);
    m_toPay = amountField(QStringLiteral("ceSJprice"), false);
    form->addRow(QStringLiteral("帐户余额："), m_balance);
    form->addRow(QStringLiteral("本次结款："), m_settled);
    form->addRow(QStringLiteral("优惠金额："), m_discount);
    form->addRow(QStringLiteral("实结金额："), m_toPay);
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(ok);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TdlgFKman::acceptIfReadable);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Recomputes what remains to pay on every discount change: settled 120.00 less a discount of
    // 20.00 shows 100.00. An unreadable discount counts as zero here.
    connect(m_discount, &NumberEdit::valueChanged, this,
            [this] { m_toPay->setMoney(amounts().settled - amounts().discount); });
    // The discount takes the first focus because the read-only fields refuse it.
    m_discount->setFocus();
}

NumberEdit *TdlgFKman::amountField(const QString &name, bool editable)
{
    auto *field = new NumberEdit(this);
    field->setObjectName(name);
    field->setReadOnly(!editable);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setMinimumWidth(160);
    // Read-only fields take no focus, so Tab and the initial focus stay on the discount.
    if (!editable)
        field->setFocusPolicy(Qt::NoFocus);
    return field;
}

void TdlgFKman::setAmounts(const Amounts &amounts)
{
    m_balance->setMoney(amounts.balance);
    m_settled->setMoney(amounts.settled);
    m_discount->setMoney(amounts.discount);
    // Set last: the discount's handler would have overwritten it.
    m_toPay->setMoney(amounts.toPay);
}

TdlgFKman::Amounts TdlgFKman::amounts() const
{
    // A field whose text is not a number reads as zero Money rather than failing.
    const auto money = [](const NumberEdit *field) { return field->money().value_or(Money()); };
    return {money(m_balance), money(m_settled), money(m_discount), money(m_toPay)};
}

void TdlgFKman::acceptIfReadable()
{
    // An empty optional means the discount text did not parse. The dialog then stays open with the
    // field's own problem text, so a dialog closed with "确定" never carries an unreadable discount.
    if (!m_discount->money()) {
        ShowMess(QStringLiteral("优惠金额：") + m_discount->problem(), MessError);
        m_discount->setFocus();
        return;
    }
    accept();
}

void TdlgFKman::setDisplayFormat(const QString &format)
{
    // Applies one display format to all four fields so the figures line up.
    for (NumberEdit *field : {m_balance, m_settled, m_discount, m_toPay})
        field->setDisplayFormat(format);
}
