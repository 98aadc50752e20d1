/*
 * Builds the own-password dialog and passes its three boxes to OperatorRules::changeOwnPassword
 * for the operator the data module reports as current. The verdict's message is shown, and the
 * dialog is accepted in every case. An Accepted result from exec() therefore does not mean the
 * password changed.
 */
#include "access/tfrmmodpass.h"

#include "access/rules/operatorrules.h"
#include "app/recordmanager/keypreview.h"
#include "app/rules/dataservices.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit *passwordBox(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

}  // namespace

TfrmModPass::TfrmModPass(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmModPass"));
    setWindowTitle(QStringLiteral("更改当前用户密码"));

    auto *heading = new QLabel(QStringLiteral("更改登录密码"), this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    // The operator name is read once, when the dialog is built; later changes of operator are not
    // reflected.
    auto *who = new QLabel(QStringLiteral("当前操作员：") + dataServices().CurrentOperator() + QLatin1Char(' '), this);
    who->setObjectName(QStringLiteral("lblOperator"));

    m_old = passwordBox(QStringLiteral("edtOldPass"), this);
    m_new = passwordBox(QStringLiteral("edtNewPass"), this);
    m_repeat = passwordBox(QStringLiteral("edtAdjustPass"), this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("旧密码："), m_old);
    form->addRow(QStringLiteral("新密码："), m_new);
    form->addRow(QStringLiteral("再输一遍："), m_repeat);

    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    // Auto-default is off on both buttons, so Enter in a box is left to KeyPreview and does not
    // confirm.
    ok->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TfrmModPass::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(who);
    layout->addLayout(form);
    layout->addLayout(buttons);

    new KeyPreview(this, [this](QKeyEvent *event) { return KeyPreview::enterMovesFocus(this, event); });
    // Focus starts in the old password box, the first of the three.
    m_old->setFocus();
}

void TfrmModPass::confirm()
{
    // The operator passed is the current one at the time of the click, not the name shown in the
    // label.
    const OperatorRules::Verdict verdict = OperatorRules::changeOwnPassword(
        dataServices().CurrentOperator(), m_old->text(), m_new->text(), m_repeat->text());
    if (!verdict.message.isEmpty())
        ShowMess(verdict.message, verdict.kind);
    // Accepted even when the verdict refused the change; the user learns the outcome only from the
    // message.
    accept();
}
