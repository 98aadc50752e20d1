/*
 * Registers a new parking space. The dialog collects the number, location, sale price, rent price
 * and memo, and checks the two price inputs itself. It then hands every value to the parking
 * rules' create step. On success it refreshes the owning list and closes. The list window passed
 * in is both the dialog's Qt parent and the window refreshed after a save.
 */
#include "estate/tfrmcarposedit.h"

#include "app/datamodule.h"
#include "app/rules/messages.h"
#include "app/recordmanager/captiongrid.h"
#include "app/recordmanager/editwindowframe.h"
#include "app/recordmanager/inputs/textlimit.h"
#include "app/recordmanager/numberedit.h"
#include "estate/rules/parkingrules.h"
#include "estate/tfrmcarposgl.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Builds a price input with the given object name that shows amounts with a currency sign; the
// sale and rent prices share this format.
NumberEdit *moneyInput(const char *name, QWidget *parent)
{
    auto *edit = new NumberEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDisplayFormat(QStringLiteral("￥,0.00##;-￥,0.00##"));
    return edit;
}

const QString kTable = QStringLiteral("T_carPos");

}  // namespace

TfrmCarPosEdit::TfrmCarPosEdit(TfrmCarPosGL *list)
    : QDialog(list), m_list(list), m_code(new QLineEdit(this)), m_salePrice(moneyInput("ceYSprice", this)),
      m_address(new QLineEdit(this)), m_rentPrice(moneyInput("ceYZprice", this)), m_memo(new QPlainTextEdit(this)),
      m_frame(new EditWindowFrame(this, QStringLiteral("车位档案")))
{
    setObjectName(QStringLiteral("TfrmCarPosEdit"));
    setWindowTitle(QStringLiteral("车位档案 - 新增"));
    m_code->setObjectName(QStringLiteral("edtCode"));
    // Typing in the number and location inputs is held to the width of their T_carPos columns.
    TextLimit::apply(m_code, TextLimit::forColumn(kTable, QStringLiteral("F_code")));
    m_address->setObjectName(QStringLiteral("edtAddress"));
    TextLimit::apply(m_address, TextLimit::forColumn(kTable, QStringLiteral("F_address")));
    m_memo->setObjectName(QStringLiteral("Memo1"));
    // Tab leaves the memo instead of being typed into it, so the memo can close the tab chain set
    // below.
    m_memo->setTabChangesFocus(true);

    auto *form = new CaptionGrid(this, 2);
    const auto add = [form](int row, int pair, const char *caption, QWidget *input) {
        form->add(row, pair, QString::fromUtf8(caption), input);
    };
    add(0, 0, "车位编号：", m_code);
    add(0, 1, "预售价格：", m_salePrice);
    add(1, 0, "所在位置：", m_address);
    add(1, 1, "预租价格：", m_rentPrice);
    form->addWide(2, QStringLiteral("备    注："), m_memo);

    m_frame->addBody(form);
    // Tab runs row by row, left pair then right pair: number, sale price, location, rent price,
    // memo.
    setTabOrder(m_code, m_salePrice);
    setTabOrder(m_salePrice, m_address);
    setTabOrder(m_address, m_rentPrice);
    setTabOrder(m_rentPrice, m_memo);

    connect(m_frame->okButton(), &QPushButton::clicked, this, &TfrmCarPosEdit::save);
}

bool TfrmCarPosEdit::save()
{
    const QList<QPair<NumberEdit *, QString>> prices = {{m_salePrice, QStringLiteral("预售价格：")},
                                                         {m_rentPrice, QStringLiteral("预租价格：")}};
    // The prices are checked in this order; only the first input with a problem is reported,
    // focused and selected, and nothing is written.
    for (const auto &[price, caption] : prices) {
        if (!price->problem().isEmpty()) {
            ShowMess(caption + price->problem(), MessError);
            price->setFocus();
            price->selectAll();
            return false;
        }
    }
    const RuleOutcome outcome = estate::ParkingRules(dmData().ADOcnn())
                                            .create(m_code->text(), m_address->text(), m_salePrice->value(),
                                                    m_rentPrice->value(), m_memo->toPlainText());
    if (!outcome.isDone()) {
        ShowMess(outcome.message, outcome.kind);
        // Whatever input the rules name, the focus goes to the space number.
        if (!outcome.focus.isEmpty()) {
            m_code->setFocus();
            m_code->selectAll();
        }
        return false;
    }
    // The list is reread before moving to its last row, and only then does the dialog close as
    // accepted.
    m_list->reopenTable();
    m_list->goToLastRow();
    accept();
    return true;
}
