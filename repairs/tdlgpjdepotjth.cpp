/*
 * Shows the list window's current part read-only and lets the user pick receipt or return, a
 * quantity and a remark. On save it hands a GoodsMovement to PartStore::move under the session's
 * area scope and operator. The part id is read once at construction, so a later move in the list
 * does not change which part is saved. Success reloads the list, relocates the part and closes the
 * dialog.
 */
#include "repairs/tdlgpjdepotjth.h"

#include "access/rules/session.h"
#include "app/datamodule.h"
#include "app/recordmanager/captiongrid.h"
#include "app/recordmanager/editwindowframe.h"
#include "app/recordmanager/numberedit.h"
#include "app/rules/messages.h"
#include "repairs/rules/partstore.h"
#include "repairs/tfrmpjdepotgl.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// No focus, so tabbing skips these fields and reaches the choice, quantity and remark.
QLineEdit *shown(QWidget *parent, const QString &name, const QVariant &value)
{
    auto *edit = new QLineEdit(value.toString(), parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

}  // namespace

TDLGpjDepotJTH::TDLGpjDepotJTH(TfrmPJdepotGL *list)
    : QDialog(list), m_list(list), m_receive(new QRadioButton(QStringLiteral("进货"), this)),
      m_return(new QRadioButton(QStringLiteral("退货"), this)), m_quantityCaption(new QLabel(this)),
      m_quantity(new NumberEdit(this)), m_memo(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("TDLGpjDepotJTH"));
    setWindowTitle(QStringLiteral("配件进 (退) 货"));
    const auto value = [list](const char *field) { return list->currentValue(QString::fromLatin1(field)); };
    m_part = value("F_ID").toInt();

    auto *info = new QGroupBox(QStringLiteral("配件信息 "), this);
    auto *grid = new CaptionGrid(info, 2);
    grid->add(0, 0, QStringLiteral("配件编号："), shown(info, QStringLiteral("edtCode"), value("F_code")));
    grid->add(0, 1, QStringLiteral("配件名称："), shown(info, QStringLiteral("edtName"), value("F_name")));
    grid->add(1, 0, QStringLiteral("规    格："), shown(info, QStringLiteral("edtSpec"), value("F_spec")));
    grid->add(1, 1, QStringLiteral("单    位："), shown(info, QStringLiteral("edtUnit"), value("F_unit")));
    grid->add(2, 0, QStringLiteral("产    地："), shown(info, QStringLiteral("edtAddress"), value("F_address")));
    grid->add(2, 1, QStringLiteral("库存数量："), shown(info, QStringLiteral("edtAmount"), value("F_amount")));
    grid->add(3, 0, QStringLiteral("预售单价："), shown(info, QStringLiteral("edtPrice1"), value("F_price1")));
    grid->add(3, 1, QStringLiteral("进货价格："), shown(info, QStringLiteral("edtPrice2"), value("F_price2")));
    // The goods move in and out of the part's own area.
    grid->add(4, 0, QStringLiteral("小区名称："), shown(info, QStringLiteral("cbbXQname"), value("F_XQname")));
    auto *infoLayout = new QVBoxLayout(info);
    infoLayout->addLayout(grid);

    auto *choice = new QGroupBox(this);
    choice->setObjectName(QStringLiteral("RadioGroup1"));
    auto *choiceLayout = new QHBoxLayout(choice);
    choiceLayout->addWidget(m_receive);
    choiceLayout->addWidget(m_return);
    // Receipt is the default, so the caption reads as a receipt until the user switches.
    m_receive->setChecked(true);

    m_quantity->setObjectName(QStringLiteral("rceAddAmount"));
    m_memo->setObjectName(QStringLiteral("Memo1"));
    // Tab leaves the remark instead of typing a tab character.
    m_memo->setTabChangesFocus(true);
    m_memo->setMaximumHeight(70);
    auto *quantityRow = new QHBoxLayout;
    quantityRow->addWidget(m_quantityCaption);
    quantityRow->addWidget(m_quantity, 1);

    auto *frame = new EditWindowFrame(this, QStringLiteral("配件进 (退) 货"));
    frame->askBeforeLeaving();
    auto *body = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->addWidget(info);
    bodyLayout->addWidget(choice);
    bodyLayout->addLayout(quantityRow);
    bodyLayout->addWidget(new QLabel(QStringLiteral("备注信息："), body));
    bodyLayout->addWidget(m_memo);
    frame->addBody(body, 1);

    // Called once before the connection so the caption is set at opening. Only m_receive is
    // connected, since the exclusive pair toggles it whichever button is clicked.
    showChoice();
    connect(m_receive, &QRadioButton::toggled, this, &TDLGpjDepotJTH::showChoice);
    connect(frame->okButton(), &QPushButton::clicked, this, &TDLGpjDepotJTH::save);
}

void TDLGpjDepotJTH::showChoice()
{
    // E.g. with 退货 checked the caption becomes 退货数量：.
    m_quantityCaption->setText((m_receive->isChecked() ? m_receive : m_return)->text() + QStringLiteral("数量："));
}

bool TDLGpjDepotJTH::save()
{
    // The quantity editor's own validation message, prefixed by the caption, is shown before
    // anything is written.
    if (!m_quantity->problem().isEmpty()) {
        ShowMess(m_quantityCaption->text() + m_quantity->problem(), MessError);
        m_quantity->setFocus();
        return false;
    }
    // The second field is true for a return, and the movement is dated today.
    const repairs::GoodsMovement movement{m_part, m_return->isChecked(), m_quantity->value(), m_memo->toPlainText(),
                                          QDate::currentDate()};
    const RuleOutcome outcome = repairs::PartStore(dmData().ADOcnn(), Session::current().areaScope())
                                    .move(movement, Session::current().currentOperator());
    // When the move is refused, the rule's message and kind are shown and the dialog stays open.
    if (!outcome.isDone()) {
        ShowMess(outcome.message, outcome.kind);
        m_quantity->setFocus();
        return false;
    }
    // Reloads before locating so the list shows the new stock on the same part.
    m_list->reopenTable();
    m_list->locateId(m_part);
    accept();
    return true;
}
