/*
 * Sells, rents or changes the parking space at the list's current row. The space's number and
 * location are read-only copies of the list's values. The household comes from the house picker,
 * and its id and building are kept in m_sale beside the visible inputs. LoadFields fills the
 * inputs through display, collect rebuilds a sale from m_sale plus the inputs, and save hands that
 * sale to the parking rules to write the space's row. ApplyMode must run before LoadFields and
 * save, since save uses the mode to decide whether to pass the list's stored status.
 */
#include "estate/tfrmcarposedit1.h"

#include "app/datamodule.h"
#include "app/rules/messages.h"
#include "app/recordmanager/captiongrid.h"
#include "app/recordmanager/editwindowframe.h"
#include "app/recordmanager/fieldwidgetfactory.h"
#include "app/recordmanager/inputs/fieldinput.h"
#include "app/recordmanager/inputs/textlimit.h"
#include "app/recordmanager/numberedit.h"
#include "estate/rules/housepickerquery.h"
#include "estate/tdlgfcinfocx.h"
#include "estate/tfrmcarposgl.h"
#include "app/recordmanager/inputs/tickdateedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

const QString kTable = QStringLiteral("T_carPos");

// A one-line input of a column of the parking table, typing held to the column's width.
QLineEdit *line(const char *name, const char *column, QWidget *parent, bool readOnly = false)
{
    // Read-only inputs get the window colour as their background, so they stand apart from the
    // editable ones.
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    TextLimit::apply(edit, TextLimit::forColumn(kTable, QString::fromLatin1(column)));
    if (readOnly) {
        edit->setReadOnly(true);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, QApplication::palette(edit).color(QPalette::Window));
        edit->setPalette(palette);
    }
    return edit;
}

// The handling employee is a lookup input whose choices are the distinct non-empty names of type
// empName in t_code, sorted by name.
FieldDef employeeField()
{
    FieldDef f;
    f.column = QStringLiteral("F_empName");
    f.widgetName = QStringLiteral("cbbEmpname");
    f.editor = Editor::Lookup;
    f.source = QStringLiteral("select distinct F_name from t_code where (F_name <> '') and F_type = 'empName' "
                              "order by F_name");
    return f;
}

}  // namespace

TfrmCarPosEdit1::TfrmCarPosEdit1(TfrmCarPosGL *list)
    : QDialog(list), m_list(list), m_code(line("edtCode", "F_code", this, true)),
      m_address(line("edtAddress", "F_address", this, true)), m_room(line("edtFZcode", "F_FZcode", this)),
      m_find(new QToolButton(this)), m_area(line("edtXQname", "F_XQname", this, true)),
      m_owner(line("edtFZname", "F_FZname", this, true)), m_carCode(line("edtCarCode", "F_CarCode", this)),
      m_phone(line("edtPhone", "F_phone", this)), m_handPhone(line("edtHandPhone", "F_handPhone", this)),
      m_from(new TickDateEdit(this)), m_to(new TickDateEdit(this)), m_status(new QComboBox(this)),
      m_amount(new NumberEdit(this)),
      m_employee(qobject_cast<QComboBox *>(FieldWidgetFactory::create(employeeField(), kTable, this)->widget())),
      m_outOfUse(new QCheckBox(QStringLiteral("停  用"), this)), m_memo(new QPlainTextEdit(this)),
      m_frame(new EditWindowFrame(this, QStringLiteral("销售、租赁车位管理"), list))
{
    setObjectName(QStringLiteral("TfrmCarPosEdit1"));
    // The number can be clicked into but Tab passes it by, and the picker button below is never
    // reached by Tab at all.
    m_code->setFocusPolicy(Qt::ClickFocus);
    m_find->setObjectName(QStringLiteral("sbFind"));
    m_find->setText(QStringLiteral("..."));
    m_find->setFocusPolicy(Qt::NoFocus);
    m_from->setObjectName(QStringLiteral("dtpFromDate"));
    m_to->setObjectName(QStringLiteral("dtpToDate"));
    m_status->setObjectName(QStringLiteral("cbbCQstatus"));
    // The status is editable, so a text other than the three listed statuses can be typed, held to
    // the column width.
    m_status->setEditable(true);
    TextLimit::apply(m_status->lineEdit(), TextLimit::forColumn(kTable, QStringLiteral("F_CQstatus")));
    m_status->addItems({QStringLiteral("空闲"), QStringLiteral("出售"), QStringLiteral("出租")});
    m_amount->setObjectName(QStringLiteral("ceSJprice"));
    // The amount takes its display format from the data module's total format, not the price
    // format of the creation window.
    m_amount->setDisplayFormat(dmData().TotalFormat());
    m_outOfUse->setObjectName(QStringLiteral("cbFlag"));
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setTabChangesFocus(true);
    // The room input and the picker button share one grid cell, with the input taking the spare
    // width.
    auto *roomRow = new QWidget(this);
    auto *roomLayout = new QHBoxLayout(roomRow);
    roomLayout->setContentsMargins(0, 0, 0, 0);
    roomLayout->setSpacing(2);
    roomLayout->addWidget(m_room, 1);
    roomLayout->addWidget(m_find);

    auto *form = new CaptionGrid(this, 2);
    const auto add = [form](int row, int pair, const char *caption, QWidget *input) {
        form->add(row, pair, QString::fromUtf8(caption), input);
    };
    add(0, 0, "车位编号：", m_code);
    add(0, 1, "车位位置：", m_address);
    add(1, 0, "房间编号：", roomRow);
    add(1, 1, "小区名称：", m_area);
    add(2, 0, "业主姓名：", m_owner);
    add(2, 1, "车辆号码：", m_carCode);
    add(3, 0, "联系电话：", m_phone);
    add(3, 1, "手    机：", m_handPhone);
    add(4, 0, "起始日期：", m_from);
    add(4, 1, "终止日期：", m_to);
    add(5, 0, "产权状态：", m_status);
    add(5, 1, "收费金额：", m_amount);
    add(6, 0, "经 手 人：", m_employee);
    // The out-of-use box sits alone in row 6, column 3, to the right of the employee pair.
    form->addWidget(m_outOfUse, 6, 3);
    form->addWide(7, QStringLiteral("备    注："), m_memo);

    m_frame->addBody(form);

    connect(m_find, &QToolButton::clicked, this, &TfrmCarPosEdit1::chooseHousehold);
    connect(m_frame->okButton(), &QPushButton::clicked, this, &TfrmCarPosEdit1::save);
    // Moving along the list with the frame's navigator reloads the dialog from the new current
    // row.
    connect(m_frame, &EditWindowFrame::navigated, this, [this] { LoadFields(true); });
}

void TfrmCarPosEdit1::ApplyMode(int mode)
{
    // Sale mode and change mode each switch on one of the frame's two row parts; any other value
    // switches both off and is titled as new.
    m_mode = mode;
    setWindowTitle(mode == ChangeMode ? QStringLiteral("销售、租赁车位管理 - 修改")
                                      : QStringLiteral("销售、租赁车位管理 - 新增"));
    m_frame->showRowParts(mode == SaleMode, mode == ChangeMode);
}

int TfrmCarPosEdit1::OpenInMode(int mode)
{
    ApplyMode(mode);
    // Change mode loads the record's household; sale mode shows only the space's number and
    // location, with the rest empty.
    LoadFields(mode == ChangeMode);
    m_room->setFocus();
    return exec();
}

void TfrmCarPosEdit1::display(const estate::ParkingSale &sale)
{
    // Kept whole so that collect carries the hidden household id and building into the save.
    m_sale = sale;
    showText(m_room, "F_FZcode", sale.room);
    showText(m_area, "F_XQname", sale.area);
    showText(m_owner, "F_FZname", sale.owner);
    showText(m_carCode, "F_CarCode", sale.carCode);
    showText(m_phone, "F_phone", sale.phone);
    showText(m_handPhone, "F_handPhone", sale.handPhone);
    m_from->set(sale.fromDate, sale.fromTicked);
    m_to->set(sale.toDate, sale.toTicked);
    // Clearing the selection first keeps a previously chosen status item from standing behind the
    // shown text.
    m_status->setCurrentIndex(-1);
    showText(m_status->lineEdit(), "F_CQstatus", sale.status);
    m_amount->setValue(sale.amount);
    FieldInput::of(m_employee)->setValue(sale.employee);
    m_outOfUse->setChecked(sale.outOfUse);
    m_memo->setPlainText(sale.memo);
}

void TfrmCarPosEdit1::showText(QLineEdit *edit, const char *column, const QString &text)
{
    TextLimit::show(edit, text, TextLimit::forColumn(kTable, QString::fromLatin1(column)));
}

void TfrmCarPosEdit1::LoadFields(bool fromRecord)
{
    // Number and location always come from the list's current row, in both branches.
    showText(m_code, "F_code", m_list->currentValue(QStringLiteral("F_code")).toString());
    showText(m_address, "F_address", m_list->currentValue(QStringLiteral("F_address")).toString());
    const QDate today = QDate::currentDate();
    if (fromRecord) {
        // The sale is read column by column from the list's current row, with today's date passed
        // along for its dates.
        display(estate::ParkingSale::fromValues(
            [this](const QString &column) { return m_list->currentValue(column); }, today));
        return;
    }
    estate::ParkingSale empty;
    // A blank sale proposes today for both dates.
    empty.fromDate = today;
    empty.toDate = today;
    display(empty);
}

estate::ParkingSale TfrmCarPosEdit1::collect() const
{
    estate::ParkingSale s = m_sale;   // household id and building stay as chosen
    s.room = m_room->text();
    s.area = m_area->text();
    s.owner = m_owner->text();
    s.carCode = m_carCode->text();
    s.phone = m_phone->text();
    s.handPhone = m_handPhone->text();
    s.fromDate = m_from->date();
    s.fromTicked = m_from->isTicked();
    s.toDate = m_to->date();
    s.toTicked = m_to->isTicked();
    s.status = m_status->currentText();
    s.amount = m_amount->value();
    s.employee = m_employee->currentText();
    s.outOfUse = m_outOfUse->isChecked();
    s.memo = m_memo->toPlainText();
    return s;
}

void TfrmCarPosEdit1::chooseHousehold()
{
    TDLGfcinfoCX picker(this);
    const int chosen = picker.PickHouse(m_sale.household);
    // Picking the household already held leaves every input and m_sale as they are.
    if (chosen == m_sale.household)
        return;
    // The new id is stored even when no sold house is found for it; in that case the room, area
    // and owner inputs keep their old texts.
    m_sale.household = chosen;
    if (const std::optional<estate::SoldHouse> house = estate::HousePickerQuery::soldHouse(chosen, nullptr,
                                                                                          dmData().ADOcnn())) {
        // takeHouse updates m_sale from the house so collect carries it; the three visible inputs
        // are refreshed separately below.
        m_sale.takeHouse(*house);
        showText(m_room, "F_FZcode", house->code);
        showText(m_area, "F_XQname", house->area);
        showText(m_owner, "F_FZname", house->owner);
    }
}

bool TfrmCarPosEdit1::save()
{
    // Only the amount is checked here; its problem text follows its caption, and nothing is
    // written.
    if (!m_amount->problem().isEmpty()) {
        ShowMess(QStringLiteral("收费金额：") + m_amount->problem(), MessError);
        m_amount->setFocus();
        m_amount->selectAll();
        return false;
    }
    // The space's id is read before saving, so the list can be put back on it after rereading.
    const QVariant id = m_list->currentValue(QStringLiteral("F_ID"));
    // In sale mode the list's stored status goes along with the collected sale; change mode passes
    // none.
    const RuleOutcome outcome = estate::ParkingRules(dmData().ADOcnn()).saveSale(
        id.toInt(), collect(),
        m_mode == SaleMode ? std::optional(m_list->currentValue(QStringLiteral("F_CQstatus")).toString()) : std::nullopt);
    if (!outcome.isDone()) {
        ShowMess(outcome.message, outcome.kind);
        return false;
    }
    m_list->reopenTable();
    m_list->locateId(id);
    // With continuous adding the dialog stays open and is emptied for the row now current, and the
    // focus returns to the room input.
    if (m_frame->keepsAdding()) {
        LoadFields(false);
        m_room->setFocus();
        return true;
    }
    accept();
    return true;
}
