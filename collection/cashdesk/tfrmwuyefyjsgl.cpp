/*
 * Runs the cashier's desk as one dialog. The area and search text fill the household list, and the
 * current household's unpaid fees load into a pending batch that the fee grid shows. The ticks
 * live only in m_batch; a field rule on the tick column sends each tick change to ticksChanged,
 * which recounts the sums, resets the discount and drives the due, tendered and change figures
 * through the fields' valueChanged signals. Drop-down lists refill on focus with their signals
 * blocked, and the first show applies the grid layout and money formats. The action buttons stay
 * disabled while the ticked sum is zero.
 */
#include "collection/cashdesk/tfrmwuyefyjsgl.h"

#include "access/rules/session.h"
#include "app/datamodule.h"
#include "app/grid/gridcolumnformats.h"
#include "app/grid/gridconfig.h"
#include "app/grid/gridview.h"
#include "app/grid/pendingbatchmodel.h"
#include "app/recordmanager/numberedit.h"
#include "app/report/reports.h"
#include "app/rules/messages.h"
#include "collection/cashdesk/cashdeskreceipt.h"
#include "collection/rules/payment.h"
#include "collection/rules/prepaymentaccounts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QSqlQueryModel>
#include <QVBoxLayout>

using collection::CashDeskLists;

const QString TfrmWuyeFYjsgl::kTemplate = QStringLiteral("frWuyeFYjsGL");

namespace {

// Key under which the household grid's saved layout is loaded on first show.
const QString kGridKey = QStringLiteral("wuyeFYjsgl");
// The tick column of the fee batch; a non-zero value marks the record as paid now.
const QString kFlag = QStringLiteral("F_JFflag");
// The amount due of each fee record, summed for the listed and ticked totals.
const QString kTotal = QStringLiteral("F_totalPrice");

// Builds a plain column; callers add tick boxes, alignment and formats afterwards.
GridColumn column(const QString &field, const QString &caption, int width)
{
    GridColumn c;
    c.fieldName = field;
    c.caption = caption;
    c.width = width;
    return c;
}

GridColumns householdColumns()
{
    return {column(QStringLiteral("F_XQname"), QStringLiteral("小区名称"), 90),
            column(QStringLiteral("F_code"), QStringLiteral("房间编号"), 70),
            column(QStringLiteral("F_FZname"), QStringLiteral("业主姓名"), 70),
            column(QStringLiteral("F_LDcode"), QStringLiteral("楼幢号"), 50),
            column(QStringLiteral("F_DYcode"), QStringLiteral("单元"), 40)};
}

GridColumns feeColumns()
{
    GridColumn tick = column(kFlag, QStringLiteral("交费"), 40);
    tick.tickBox = true;
    tick.alignment = GridColumn::Centre;
    GridColumns columns{tick,
                        column(QStringLiteral("F_SFname"), QStringLiteral("费项名称"), 90),
                        column(QStringLiteral("F_XQname"), QStringLiteral("小区名称"), 80),
                        column(QStringLiteral("F_LDcode"), QStringLiteral("楼幢号"), 50),
                        column(QStringLiteral("F_FZcode"), QStringLiteral("房间编号"), 60),
                        column(QStringLiteral("F_fromDate"), QStringLiteral("上次报表日期"), 85),
                        column(QStringLiteral("F_toDate"), QStringLiteral("本次报表日期"), 85),
                        column(QStringLiteral("F_SFdate"), QStringLiteral("交费限期"), 80),
                        column(QStringLiteral("F_amount"), QStringLiteral("计费单位"), 70),
                        column(QStringLiteral("F_price"), QStringLiteral("单位价格"), 70),
                        column(kTotal, QStringLiteral("应交费用"), 80),
                        column(QStringLiteral("F_editDate"), QStringLiteral("编辑日期"), 80),
                        column(QStringLiteral("F_memo1"), QStringLiteral("备注"), 120)};
    // The match is case-sensitive: F_fromDate, F_toDate and F_editDate get the date format, but
    // F_SFdate does not.
    for (GridColumn &c : columns) {
        if (c.fieldName.endsWith(QLatin1String("Date")))
            c.displayFormat = QStringLiteral("yyyy-mm-dd");
    }
    return columns;
}

// Right-aligned so each caption sits against its field in the panel grid.
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

}  // namespace

// m_batch is declared before m_feeModel, so the batch already exists when the model takes its
// address; the header must keep that order.
TfrmWuyeFYjsgl::TfrmWuyeFYjsgl(QWidget *parent, std::function<QDate()> today)
    : QDialog(parent),
      m_today(std::move(today)),
      m_batch(QStringLiteral("T_wyFYrec")),
      m_feeModel(new PendingBatchModel(&m_batch, this)),
      m_householdModel(new QSqlQueryModel(this)),
      m_receiptOutput([this](const QString &name, const ReportData &data) { PreviewReport(name, data, this); })
{
    setObjectName(QStringLiteral("TfrmWuyeFYjsgl"));
    setWindowTitle(QStringLiteral("物业交费管理"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1240, 660);

    auto *layout = new QVBoxLayout(this);
    auto *lists = new QHBoxLayout;
    // The household side is added first, so it sits on the left; the lists take all the stretch
    // above the payment panel.
    buildHouseholdSide(lists);
    buildFeeSide(lists);
    layout->addLayout(lists, 1);
    buildPanel(layout);

    // Every change the batch sees to the tick column runs ticksChanged, so the panel follows the
    // ticks.
    m_batch.addFieldRule({kFlag}, [this](PendingBatch &, int, const QString &) { ticksChanged(); });
}

TfrmWuyeFYjsgl::~TfrmWuyeFYjsgl()
{
    // Closing moves the focus and drops the lists: nothing may reload then,
    // and the grids go before the batch they show.
    for (QObject *child : findChildren<QObject *>())
        child->blockSignals(true);
    // Members such as m_batch are destroyed before QDialog deletes its children, so the grids are
    // deleted here while the batch they show still exists.
    delete m_fees;
    delete m_households;
}

void TfrmWuyeFYjsgl::buildHouseholdSide(QBoxLayout *into)
{
    auto *side = new QVBoxLayout;
    auto *areaRow = new QHBoxLayout;
    m_area = new QComboBox(this);
    m_area->setObjectName(QStringLiteral("cbbXQname"));
    m_area->setEditable(true);
    m_area->setInsertPolicy(QComboBox::NoInsert);
    m_area->setMinimumWidth(150);
    // Gaining focus refills the area list through eventFilter.
    m_area->installEventFilter(this);
    areaRow->addWidget(new QLabel(QStringLiteral("小区名称"), this));
    areaRow->addWidget(m_area, 1);
    side->addLayout(areaRow);
    side->addWidget(new QLabel(QStringLiteral("房间编号或业主姓名："), this));
    auto *searchRow = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("edtQRYcode"));
    auto *find = new QPushButton(QStringLiteral("查询"), this);
    find->setObjectName(QStringLiteral("btnQRY"));
    // Not auto-default, so Enter in a field of the dialog does not also press this button.
    find->setAutoDefault(false);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(find);
    side->addLayout(searchRow);
    m_households = new GridView(this);
    m_households->setObjectName(QStringLiteral("DBGridEh1"));
    m_households->setColumns(householdColumns());
    m_households->setRecordSet(m_householdModel);
    // Room for the five columns without scrolling.
    m_households->setMinimumWidth(440);
    side->addWidget(m_households, 1);
    into->addLayout(side, 0);

    // An area picked from the list, or typed and confirmed with Enter.
    connect(m_area, &QComboBox::currentIndexChanged, this, &TfrmWuyeFYjsgl::areaChanged);
    // Enter searches even when the area text is unchanged, unlike areaChanged.
    connect(m_area->lineEdit(), &QLineEdit::returnPressed, this, &TfrmWuyeFYjsgl::FindHouseholds);
    connect(find, &QPushButton::clicked, this, &TfrmWuyeFYjsgl::FindHouseholds);
    connect(m_search, &QLineEdit::returnPressed, this, &TfrmWuyeFYjsgl::FindHouseholds);
    // Moving in the household list reloads that household's fees and the panel.
    connect(m_households, &GridView::currentRowChanged, this, &TfrmWuyeFYjsgl::householdChanged);
}

void TfrmWuyeFYjsgl::buildFeeSide(QBoxLayout *into)
{
    auto *side = new QVBoxLayout;
    auto *filterBox = new QGroupBox(this);
    filterBox->setObjectName(QStringLiteral("rgFilter"));
    auto *filterRow = new QHBoxLayout(filterBox);
    filterRow->setContentsMargins(6, 2, 6, 2);
    m_filter = new QButtonGroup(this);
    const QStringList items{QStringLiteral("所有欠款"), QStringLiteral("指定月份"), QStringLiteral("指定费项")};
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items.at(i), filterBox);
        radio->setObjectName(QStringLiteral("rbFilter%1").arg(i));
        m_filter->addButton(radio, i);
        filterRow->addWidget(radio);
    }
    // The first filter, all unpaid fees, starts checked; LoadUnpaidFees clamps a missing choice to
    // 0 in any case.
    m_filter->button(0)->setChecked(true);
    // The month and fee-name pickers show only for their own filter, and filterClicked switches
    // them.
    m_month = new QDateEdit(m_today(), filterBox);
    m_month->setObjectName(QStringLiteral("dtpYF"));
    m_month->setDisplayFormat(QStringLiteral("yyyy-MM"));
    m_month->hide();
    m_feeName = new QComboBox(filterBox);
    m_feeName->setObjectName(QStringLiteral("cbbSX"));
    m_feeName->setEditable(true);
    m_feeName->setInsertPolicy(QComboBox::NoInsert);
    m_feeName->setMinimumWidth(140);
    // Gaining focus refills the fee-name list through eventFilter.
    m_feeName->installEventFilter(this);
    m_feeName->hide();
    filterRow->addWidget(m_month);
    filterRow->addWidget(m_feeName);
    filterRow->addStretch();
    side->addWidget(filterBox);

    m_fees = new GridView(this);
    m_fees->setObjectName(QStringLiteral("DBGridEh2"));
    m_fees->setColumns(feeColumns());
    m_fees->setRecordSet(m_feeModel);
    side->addWidget(m_fees, 1);

    auto *tickRow = new QHBoxLayout;
    auto *all = new QPushButton(QStringLiteral("全选"), this);
    all->setObjectName(QStringLiteral("btnSelectAll"));
    auto *none = new QPushButton(QStringLiteral("重选"), this);
    none->setObjectName(QStringLiteral("btnReselect"));
    for (QPushButton *b : {all, none}) {
        b->setAutoDefault(false);
        tickRow->addWidget(b);
    }
    tickRow->addStretch();
    side->addLayout(tickRow);
    into->addLayout(side, 1);

    connect(m_filter, &QButtonGroup::idClicked, this, &TfrmWuyeFYjsgl::filterClicked);
    // Changing the month or fee name reloads the fee list at once; filterClicked blocks these
    // signals while it resets both.
    connect(m_month, &QDateEdit::dateChanged, this, &TfrmWuyeFYjsgl::refreshFees);
    connect(m_feeName, &QComboBox::currentTextChanged, this, &TfrmWuyeFYjsgl::refreshFees);
    connect(all, &QPushButton::clicked, this, [this] { tickAll(true); });
    // "重选" reloads the fees from the database before clearing the ticks.
    connect(none, &QPushButton::clicked, this, &TfrmWuyeFYjsgl::reselect);
}

// Read-only panel fields refuse focus, so Tab moves only between the editable ones.
NumberEdit *TfrmWuyeFYjsgl::amountField(const QString &name, bool editable)
{
    auto *field = new NumberEdit(this);
    field->setObjectName(name);
    field->setReadOnly(!editable);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (!editable)
        field->setFocusPolicy(Qt::NoFocus);
    return field;
}

void TfrmWuyeFYjsgl::buildPanel(QBoxLayout *into)
{
    auto *panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("pnlPayment"));
    auto *grid = new QGridLayout(panel);
    m_room = new QLineEdit(panel);
    m_room->setObjectName(QStringLiteral("edtFZcode"));
    m_owner = new QLineEdit(panel);
    m_owner->setObjectName(QStringLiteral("edtFZname"));
    for (QLineEdit *e : {m_room, m_owner}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    m_listedCount = amountField(QStringLiteral("rceQFnum"), false);
    m_listedTotal = amountField(QStringLiteral("ceQFprice"), false);
    m_tickedCount = amountField(QStringLiteral("rceXDnum"), false);
    m_feeSum = amountField(QStringLiteral("ceFKprice"), false);
    m_balance = amountField(QStringLiteral("ceBankPrice"), false);
    // The discount is read-only in the panel, so the cashier cannot type it here.
    m_discount = amountField(QStringLiteral("ceYHprice"), false);
    m_due = amountField(QStringLiteral("ceYSprice"), false);
    m_paidOn = new QDateEdit(m_today(), panel);
    m_paidOn->setObjectName(QStringLiteral("dtpJFdate"));
    m_paidOn->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_paidOn->setCalendarPopup(true);
    m_method = new QComboBox(panel);
    m_method->setObjectName(QStringLiteral("cbbSKtype"));
    m_method->setEditable(true);
    m_method->setInsertPolicy(QComboBox::NoInsert);
    // The list starts with cash and the prepayment method; gaining focus refills it from the
    // SKtype code list.
    m_method->addItems({QStringLiteral("现  金"), collection::PrepaymentAccounts::paymentMethod()});
    m_method->installEventFilter(this);
    m_tendered = amountField(QStringLiteral("ceSKprice"), true);
    m_change = amountField(QStringLiteral("ceZLprice"), false);
    m_memo = new QLineEdit(panel);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    // The counts show as whole numbers; the money fields get the total format on first show.
    m_listedCount->setIntegerOnly(true);
    m_tickedCount->setIntegerOnly(true);

    // Thirteen fields, laid out five per row, each with a caption column and a field column.
    const QList<QPair<QString, QWidget *>> fields{
        {QStringLiteral("房间编号"), m_room},      {QStringLiteral("业主姓名"), m_owner},
        {QStringLiteral("欠费笔数"), m_listedCount}, {QStringLiteral("欠费合计"), m_listedTotal},
        {QStringLiteral("选定笔数"), m_tickedCount}, {QStringLiteral("本次交款"), m_feeSum},
        {QStringLiteral("帐户余额"), m_balance},    {QStringLiteral("优惠金额"), m_discount},
        {QStringLiteral("应收金额"), m_due},        {QStringLiteral("收款日期"), m_paidOn},
        {QStringLiteral("收款方式"), m_method},     {QStringLiteral("收款金额"), m_tendered},
        {QStringLiteral("找零"), m_change}};
    // Index i goes to row i/5 and column (i%5)*2, so field 12, "找零", lands at row 2, column 4 with
    // its caption at column 4 and the field at 5. That leaves columns 6 to 9 of the row for the
    // memo.
    for (int i = 0; i < fields.size(); ++i) {
        const int row = i / 5;
        const int col = (i % 5) * 2;
        grid->addWidget(caption(fields.at(i).first, panel), row, col);
        grid->addWidget(fields.at(i).second, row, col + 1);
    }
    grid->addWidget(caption(QStringLiteral("备    注"), panel), 2, 6);
    // The memo spans the last three field columns of the third row.
    grid->addWidget(m_memo, 2, 7, 1, 3);
    into->addWidget(panel);

    auto *buttons = new QHBoxLayout;
    auto *hint = new QLabel(QStringLiteral("    收款方式：填预收款，会自动从，预交款中扣除物业费的！"), this);
    hint->setObjectName(QStringLiteral("lblHint"));
    hint->setStyleSheet(QStringLiteral("color: red;"));
    buttons->addWidget(hint, 1);
    const auto button = [this, buttons](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_setup = button(QStringLiteral("btnSetup"), QStringLiteral("设置单据"));
    m_print = button(QStringLiteral("btnPrint"), QStringLiteral("打印单据"));
    m_discountButton = button(QStringLiteral("btnDiscount"), QStringLiteral("优惠"));
    m_pay = button(QStringLiteral("btnPay"), QStringLiteral("收款"));
    QPushButton *exit = button(QStringLiteral("btnExit"), QStringLiteral("退出"));
    // Nothing can be paid, printed or discounted before a ticked sum exists; feeSumChanged enables
    // these buttons.
    for (QPushButton *b : {m_setup, m_print, m_discountButton, m_pay})
        b->setEnabled(false);
    into->addLayout(buttons);

    connect(m_setup, &QPushButton::clicked, this, &TfrmWuyeFYjsgl::designReceipt);
    connect(m_print, &QPushButton::clicked, this, &TfrmWuyeFYjsgl::printReceipt);
    connect(m_discountButton, &QPushButton::clicked, this, &TfrmWuyeFYjsgl::ShowDiscountDialog);
    connect(m_pay, &QPushButton::clicked, this, &TfrmWuyeFYjsgl::takePayment);
    connect(exit, &QPushButton::clicked, this, &QDialog::close);
    // The figures form a chain: the fee sum drives the buttons, the discount sets the due to the
    // fee sum less the discount, and a new due or tendered amount recomputes the change.
    connect(m_feeSum, &NumberEdit::valueChanged, this, &TfrmWuyeFYjsgl::feeSumChanged);
    connect(m_discount, &NumberEdit::valueChanged, this,
            [this] { m_due->setMoney(amountIn(m_feeSum) - amountIn(m_discount)); });
    connect(m_due, &NumberEdit::valueChanged, this, &TfrmWuyeFYjsgl::dueChanged);
    connect(m_tendered, &NumberEdit::valueChanged, this, &TfrmWuyeFYjsgl::dueChanged);
}

void TfrmWuyeFYjsgl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show loads the saved layout and applies the formats.
    if (m_opened)
        return;
    m_opened = true;
    // Only the household grid loads a saved layout, but both grids take the column formats.
    LoadGridConfig(m_households, kGridKey);
    ApplyColumnFormats(m_households, 1);
    ApplyColumnFormats(m_fees, 1);
    const QString format = dmData().TotalFormat();
    // The money fields take the total format; the two count fields stay whole numbers.
    for (NumberEdit *field : {m_listedTotal, m_feeSum, m_balance, m_discount, m_due, m_tendered, m_change})
        field->setDisplayFormat(format);
    // Only admin operators see "设置单据"; feeSumChanged may enable the button but never shows it.
    m_setup->setVisible(Session::isAdminName(dmData().CurrentOperator()));
}

// The drop-downs fill themselves when the cashier enters them.
bool TfrmWuyeFYjsgl::eventFilter(QObject *watched, QEvent *event)
{
    // Signals are blocked while a list refills, so the refill does not set off areaChanged or
    // refreshFees.
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_area) {
            const QSignalBlocker block(m_area);
            const BoundStatement s = Session::current().areaScope().areaNames();
            dmData().FillCombo(s.sql, s.binds, m_area);
        } else if (watched == m_feeName) {
            const QSignalBlocker block(m_feeName);
            const BoundStatement s = CashDeskLists::feeNames();
            dmData().FillCombo(s.sql, s.binds, m_feeName);
        } else if (watched == m_method) {
            const QSignalBlocker block(m_method);
            dmData().FillCodeList(QStringLiteral("SKtype"), m_method);
        }
    }
    // The event is passed on, so the widget still receives its focus.
    return QDialog::eventFilter(watched, event);
}

// The drop-down also settles on an item when the focus leaves it; only
// another area rebuilds the list.
void TfrmWuyeFYjsgl::areaChanged()
{
    // Trimmed texts are compared, so "A " and "A" count as the same area and do not reload.
    if (m_area->currentText().trimmed() != m_searchedArea)
        FindHouseholds();
}

void TfrmWuyeFYjsgl::FindHouseholds()
{
    const QString area = m_area->currentText().trimmed();
    // An empty area stops the search and leaves m_searchedArea and both lists as they were.
    if (area.isEmpty()) {
        ShowMess(QStringLiteral("当前小区名称不能为空！"), MessInformation);
        m_area->setFocus();
        return;
    }
    // Remembered before the query, so areaChanged skips the area just searched.
    m_searchedArea = area;
    // The session's area scope goes into the statement together with the area and the search text.
    const BoundStatement s = CashDeskLists::households(Session::current().areaScope(), area, m_search->text());
    dmData().OpenQuery(m_householdModel, s.sql, s.binds);
    // A list with the same first row does not move the current row.
    householdChanged();
}

void TfrmWuyeFYjsgl::householdChanged()
{
    // The fee list loads first, since the totals are read from the batch it fills.
    LoadUnpaidFees();
    ShowHouseholdTotals();
}

void TfrmWuyeFYjsgl::LoadUnpaidFees()
{
    // With no household, the batch is emptied and the grid reloaded, so no fees of the previous
    // household stay listed.
    if (m_households->rowCount() == 0) {
        m_batch.clear();
        m_feeModel->reload();
        return;
    }
    const int household = m_households->currentValue(QStringLiteral("F_ID")).toInt();
    // No checked radio gives -1, which is clamped to 0, the all-unpaid filter.
    const auto filter = CashDeskLists::FeeFilter(qMax(0, m_filter->checkedId()));
    const BoundStatement s = CashDeskLists::unpaidFees(household, Session::current().areaScope(), filter,
                                                       m_month->date(), m_feeName->currentText());
    QSqlQuery query = dmData().Query();
    // A failed query leaves an empty batch rather than the previous household's fees.
    if (dmData().OpenQuery(query, s.sql, s.binds))
        m_batch.load(query);
    else
        m_batch.clear();
    // The grid model reloads in every case, since the batch contents have been replaced.
    m_feeModel->reload();
}

void TfrmWuyeFYjsgl::ShowHouseholdTotals()
{
    const bool any = m_households->rowCount() > 0;
    m_room->setText(any ? m_households->currentValue(QStringLiteral("F_code")).toString() : QString());
    m_owner->setText(any ? m_households->currentValue(QStringLiteral("F_FZname")).toString() : QString());
    // The listed count and total cover every loaded row, ticked or not.
    m_listedCount->setValue(m_batch.rowCount());
    m_listedTotal->setMoney(SumFees(1));
    // ticksChanged recomputes the ticked figures and resets the discount for the new list.
    ticksChanged();
    // The balance is read only while a household is current.
    if (any)
        m_balance->setMoney(balanceOf(m_households->currentValue(QStringLiteral("F_ID")).toInt()));
}

Money TfrmWuyeFYjsgl::amountIn(const NumberEdit *field)
{
    // Unreadable text yields zero, so the recomputations keep running with a zero figure.
    return field->money().value_or(Money());
}

Money TfrmWuyeFYjsgl::balanceOf(int household) const
{
    // A balance that cannot be read back counts as zero.
    return collection::PrepaymentAccounts::balance(dmData().ADOcnn(), household).value_or(Money());
}

// Each stored amount is read as the exact decimal it was written as, so
// the sums are the ones the payment checks.
Money TfrmWuyeFYjsgl::SumFees(int mode) const
{
    Money sum;
    for (int row = 0; row < m_batch.rowCount(); ++row) {
        // A row counts as ticked when its flag reads as a non-zero number; a null or non-numeric
        // flag reads as 0.
        const bool ticked = m_batch.value(row, kFlag).toDouble() != 0;
        // Mode 1 adds every row's amount and mode 2 only the ticked rows' amounts, with an
        // unreadable amount adding zero. Mode 3 adds one whole Money unit (kScale units) per
        // ticked row, which yields the count.
        if (mode == 1 || (mode == 2 && ticked))
            sum += Money::fromVariant(m_batch.value(row, kTotal)).value_or(Money());
        else if (mode == 3 && ticked)
            sum += Money::fromUnits(Money::kScale);
    }
    return sum;
}

// A new selection starts a new payment: no discount carries over to it.
void TfrmWuyeFYjsgl::ticksChanged()
{
    // The ticked count and sum come first, since the due and tendered amounts are copied from
    // them.
    m_tickedCount->setMoney(SumFees(3));
    m_feeSum->setMoney(SumFees(2));
    // Zeroing the discount already recomputes the due through its signal; the due is then set
    // again from the fee sum directly.
    m_discount->setValue(0);
    m_due->setValue(m_feeSum->value());
    // The tendered amount starts at the due, and the cashier can then edit it.
    m_tendered->setValue(m_due->value());
    // Called directly so the buttons follow the new sum on every recount.
    feeSumChanged();
}

void TfrmWuyeFYjsgl::feeSumChanged()
{
    // Each action button depends only on a non-zero ticked sum, so a negative sum enables them as
    // well.
    const bool enabled = !amountIn(m_feeSum).isZero();
    for (QPushButton *b : {m_pay, m_discountButton, m_setup, m_print})
        b->setEnabled(enabled);
}

void TfrmWuyeFYjsgl::dueChanged()
{
    // The change is worked out from the fee sum, the discount and the tendered amount, not read
    // from the due field.
    m_change->setMoney(collection::Payments::figures(amountIn(m_feeSum), amountIn(m_discount), amountIn(m_tendered)).change);
}

void TfrmWuyeFYjsgl::filterClicked(int item)
{
    {
        // The blockers end at the closing brace, so resetting the month and fee name fires no
        // reload, and refreshFees below runs once.
        const QSignalBlocker blockMonth(m_month);
        const QSignalBlocker blockName(m_feeName);
        m_month->setVisible(item == 1);
        m_feeName->setVisible(item == 2);
        // Each filter click starts again from today's month and an empty fee name.
        m_month->setDate(m_today());
        m_feeName->setEditText(QString());
    }
    refreshFees();
}

void TfrmWuyeFYjsgl::refreshFees()
{
    // Same order as householdChanged: first the fees, then the panel read from them.
    LoadUnpaidFees();
    ShowHouseholdTotals();
}

void TfrmWuyeFYjsgl::tickAll(bool ticked)
{
    // Ticks are written through the grid model so the grid shows them; ticksChanged below recounts
    // once at the end.
    for (int row = 0; row < m_batch.rowCount(); ++row)
        m_feeModel->setValue(row, kFlag, ticked ? 1 : 0);
    ticksChanged();
}

void TfrmWuyeFYjsgl::reselect()
{
    // Reloading first drops the ticks the cashier set, and tickAll then zeroes any flags the fresh
    // rows carry.
    LoadUnpaidFees();
    tickAll(false);
}

QList<int> TfrmWuyeFYjsgl::tickedIds() const
{
    QList<int> ids;
    for (int row = 0; row < m_batch.rowCount(); ++row) {
        // Uses the same non-zero rule as SumFees, so the ids match the ticked sum.
        if (m_batch.value(row, kFlag).toDouble() != 0)
            ids << m_batch.id(row).toInt();
    }
    return ids;
}
