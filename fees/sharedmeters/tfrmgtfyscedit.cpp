/*
 * Edit window for one shared-fee record. The record holds a shared meter's readings for a period,
 * the usage and cost derived from them, and the shares of that usage and cost spread over the
 * meter's households. Computed form fields derive the deadline, usage and total. A change of usage
 * or total reaches spread, which splits the values over the share rows unless a share is paid.
 * chooseMeter and takeMeter fill the meter fields and can replace the shares. writeRecord saves
 * the record and its shares in one call. refusedAsPaid blocks rechoosing, equal splitting and
 * removal once a share is paid.
 */
#include "fees/sharedmeters/tfrmgtfyscedit.h"

#include "access/rules/session.h"
#include "app/datamodule.h"
#include "app/formplacement.h"
#include "app/grid/gridcolumnformats.h"
#include "app/grid/gridview.h"
#include "app/grid/pendingbatchmodel.h"
#include "app/recordmanager/describe.h"
#include "app/recordmanager/editwindowframe.h"
#include "app/recordmanager/inputs/dateinput.h"
#include "app/recordmanager/numberedit.h"
#include "app/recordmanager/recordform.h"
#include "app/recordmanager/recordlistwindow.h"
#include "app/rules/messages.h"
#include "fees/rules/feefigures.h"
#include "fees/rules/sharedmeters.h"
#include "fees/sharedmeters/pendinglistpanel.h"
#include "fees/sharedmeters/tdlggtbxz.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace fees;

namespace {

// Column names used in several places below. kUsage and kTotal are both form fields and share-grid
// columns.
const QString kCode = QStringLiteral("F_GTcode");
const QString kSerial = QStringLiteral("F_GTid");
const QString kPrevious = QStringLiteral("F_Bamount");
const QString kCurrent = QStringLiteral("F_Eamount");
const QString kUsage = QStringLiteral("F_amount");
const QString kPrice = QStringLiteral("F_price");
const QString kTotal = QStringLiteral("F_totalPrice");
const QString kToDate = QStringLiteral("F_toDate");
const QString kDeadline = QStringLiteral("F_SFdate");

using describe::computed;
using describe::field;

// Builds a share-grid column, with no footer unless a footer type is given.
GridColumn shareColumn(const char *fieldName, const char *caption, int width, int footer = GridColumn::NoFooter)
{
    GridColumn c;
    c.fieldName = QString::fromLatin1(fieldName);
    c.caption = QString::fromUtf8(caption);
    c.width = width;
    c.footerType = footer;
    return c;
}

}  // namespace

GridColumns TfrmGTFYscEdit::shareColumns()
{
    // The area column's footer carries the 合计 label, while the usage and cost columns total their
    // values in the footer.
    GridColumn area = shareColumn("F_XQname", "小区名称", 110, GridColumn::FooterText);
    area.footerText = QStringLiteral("合  计");
    return {area,
            shareColumn("F_LDcode", "楼幢号", 60),
            shareColumn("F_FZcode", "房间编号", 70),
            shareColumn("F_FZname", "业主姓名", 90),
            shareColumn("F_amount", "分摊量", 80, GridColumn::FooterSum),
            shareColumn("F_totalPrice", "分摊费用", 90, GridColumn::FooterSum)};
}

EditWindowDef TfrmGTFYscEdit::definition()
{
    EditWindowDef e;
    e.className = QStringLiteral("TfrmGTFYscEdit");
    e.title = QStringLiteral("公表用户分摊记录");
    e.table = SharedFees::kTable;
    e.formColumns = 2;
    e.focusOnOpen = kCode;
    e.focusAfterAdd = kCode;

    FieldDef employee = field("F_empName", "经 手 人：", "cbbEmpName", Editor::Lookup);
    // Offers the distinct, non-empty names stored with type empname, sorted by name.
    employee.source = QStringLiteral("select distinct F_name from t_code where (F_name <> '') and F_type = 'empname' "
                                     "order by F_name");
    // The deadline follows "本次日期" by a calendar month; it may still be set by hand.
    const FieldDef deadline = computed(field("F_SFdate", "交费期限：", "dtpSFdate", Editor::Date), {kToDate},
                                       [](const RecordForm &form) -> QVariant {
                                           // Without a valid 本次日期 the deadline keeps its present
                                           // value. addMonths clamps to month end, so a 31st
                                           // followed by a 30-day month gives the 30th.
                                           const QDate to = DateInput::dayOf(form.value(kToDate));
                                           return to.isValid() ? QVariant(to.addMonths(1)) : form.value(kDeadline);
                                       });
    const FieldDef usage = computed(field("F_amount", "本次用量：", "rceAmount", Editor::Amount), {kPrevious, kCurrent},
                                    [](const RecordForm &form) -> QVariant {
                                        // Usage is worked out from the previous and current
                                        // readings and put into stored form. It is recomputed
                                        // whenever either reading changes.
                                        return fees::FeeFigures::stored(fees::FeeFigures::usage(form.value(kPrevious), form.value(kCurrent)));
                                    });
    const FieldDef total = computed(field("F_totalPrice", "应交费用：", "ceTotalPrice", Editor::Money), {kUsage, kPrice},
                                    [](const RecordForm &form) -> QVariant {
                                        // The total is worked out from usage and price, so a
                                        // change of usage also changes the total.
                                        return fees::FeeFigures::stored(fees::FeeFigures::amountDue(form.value(kUsage), form.value(kPrice)));
                                    });
    e.fields = {field("F_XQname", "小区名称：", "cbbXQname", Editor::Area, KeepOnNew),
                field("F_GTcode", "编    号：", "edtCode", Editor::Line, ReadOnlyOnEdit),
                field("F_GTname", "名    称：", "edtName", Editor::Line, AlwaysReadOnly),
                field("F_GTtype", "类    型：", "edtType", Editor::Line, AlwaysReadOnly),
                field("F_fromDate", "上次日期：", "dtpFromDate", Editor::Date),
                field("F_toDate", "本次日期：", "dtpToDate", Editor::Date),
                deadline,
                field("F_editDate", "编辑日期：", "dtpEditDate", Editor::Date),
                field("F_Bamount", "上次读数：", "rceBamount", Editor::Amount),
                field("F_Eamount", "本次读数：", "rceEamount", Editor::Amount),
                usage,
                field("F_price", "单    价：", "cePrice", Editor::Price),
                total,
                employee,
                field("F_OperName", "录入人员：", "edtOperName", Editor::Line, FieldFlags(AlwaysReadOnly) | SkipTab),
                field("F_GTid", "流水编号：", "edtGTid", Editor::Line, FieldFlags(AlwaysReadOnly) | SkipTab),
                field("F_memo1", "备    注：", "Memo1", Editor::Memo)};
    return e;
}

// m_fee supplies the price set on new records and on each meter chosen. It is also passed to the
// save.
TfrmGTFYscEdit::TfrmGTFYscEdit(RecordListWindow *list, const CurrentFee &fee)
    : RecordEditWindow(definition(), list), m_fee(fee),
      m_shares(new PendingListPanel(PayableFees::kTable, QStringLiteral("分摊当前表的用户："), shareColumns(), this)),
      m_find(new QToolButton(this))
{
    frame()->heading()->setText(QStringLiteral("公摊表公摊信息"));
    m_find->setObjectName(QStringLiteral("sbFind"));
    m_find->setText(QStringLiteral("..."));
    m_find->setToolTip(QStringLiteral("选择公摊表"));
    // The ... button beside the code opens the meter chooser.
    form()->addBeside(kCode, m_find);
    connect(m_find, &QToolButton::clicked, this, &TfrmGTFYscEdit::chooseMeter);

    m_shares->grid()->setObjectName(QStringLiteral("DBGridEh1"));
    m_shares->grid()->setSortMode(GridView::SortMode::AnyButMemo);
    m_shares->addButton(QStringLiteral("btnEdit"), QStringLiteral("编    辑"), QKeySequence(QStringLiteral("Ctrl+A")),
                        [this] { chooseMeter(); });
    m_shares->addButton(QStringLiteral("btnDelete"), QStringLiteral("删    除"),
                        QKeySequence(QStringLiteral("Ctrl+D")), [this] { removeShare(); });
    m_shares->addButton(QStringLiteral("btnSplit"), QStringLiteral("平均分摊"), QKeySequence(),
                        [this] { splitEqually(); });
    // A paid share takes no typing.
    m_shares->model()->setRowLock([this](int row) { return PayableFees::isPaidRow(shares(), row); });
    m_shares->setMinimumHeight(170);
    frame()->addBody(m_shares, 1);
    ApplyColumnFormats(m_shares->grid(), 1);
    resize(640, 700);

    // A new usage or cost is split over the shares again, whoever changed it.
    if (auto *usage = qobject_cast<NumberEdit *>(form()->input(kUsage)))
        connect(usage, &NumberEdit::valueChanged, this, [this] { spread(SharedFees::Split::Usage); });
    if (auto *cost = qobject_cast<NumberEdit *>(form()->input(kTotal)))
        connect(cost, &NumberEdit::valueChanged, this, [this] { spread(SharedFees::Split::Cost); });
}

PendingBatch &TfrmGTFYscEdit::shares()
{
    return m_shares->batch();
}

void TfrmGTFYscEdit::fieldsLoaded(bool fromRecord)
{
    QString serial;
    if (fromRecord) {
        // An existing record is identified by the serial in the list window's current row.
        serial = listWindow()->currentValue(kSerial).toString();
    } else {
        const CodeProposal next = SharedFees::nextSerial(dmData().ADOcnn());
        // A failed proposal shows its error, and the code it returned is still used.
        if (!next)
            ShowMess(QStringLiteral("无法生成新编号：") + next.error, MessError);
        serial = next.code;
        RecordForm *f = form();
        const QDate today = QDate::currentDate();
        for (const char *date : {"F_fromDate", "F_toDate", "F_editDate"})
            f->setValue(QString::fromLatin1(date), today);
        f->setValue(kDeadline, today);
        // A new record starts with the fee's price and the session's operator.
        f->setValue(kPrice, m_fee.price);
        f->setValue(QStringLiteral("F_OperName"), Session::current().currentOperator());
        f->setValue(kSerial, serial);
    }
    // The shares are read last: the values set above must not split the list of the row before.
    if (!SharedFees::loadShares(dmData().ADOcnn(), fromRecord ? serial : QString(), shares()))
        ShowMess(QStringLiteral("打开操作失败，请检查数据连接... "), MessError);
    // In the share grid, only the usage and cost columns can be typed.
    m_shares->allowTyping({kUsage, kTotal});
    m_shares->reload();
}

SharedFeeRecord TfrmGTFYscEdit::record() const
{
    const RecordForm *f = form();
    const auto day = [f](const char *column) { return DateInput::dayOf(f->value(QString::fromLatin1(column))); };
    const auto number = [f](const QString &column) { return f->value(column).toDouble(); };
    SharedFeeRecord r;
    r.serial = f->text(kSerial);
    r.meterCode = f->text(kCode);
    r.meterName = f->text(QStringLiteral("F_GTname"));
    r.meterFeeItem = f->text(QStringLiteral("F_GTtype"));
    r.fromDate = day("F_fromDate");
    r.toDate = day("F_toDate");
    r.deadline = day("F_SFdate");
    r.previous = number(kPrevious);
    r.current = number(kCurrent);
    r.usage = number(kUsage);
    r.price = number(kPrice);
    r.total = number(kTotal);
    r.memo = f->text(QStringLiteral("F_memo1"));
    r.employee = f->text(QStringLiteral("F_empName"));
    r.operatorName = f->text(QStringLiteral("F_OperName"));
    r.editDate = day("F_editDate");
    r.area = f->text(QStringLiteral("F_XQname"));
    return r;
}

bool TfrmGTFYscEdit::refusedAsPaid(const QString &why) const
{
    // The pending shares are checked first. Only in edit mode, and only when none of them is paid,
    // is the database asked about the stored serial. An unknown answer counts as not paid.
    bool paid = SharedFees::hasPaidShare(m_shares->batch());
    if (!paid && mode() == EditMode) {
        const std::optional<bool> stored = SharedFees::hasStoredPaidShare(dmData().ADOcnn(), form()->text(kSerial));
        paid = stored.value_or(false);
    }
    // An empty reason makes this a silent check that shows no message.
    if (paid && !why.isEmpty())
        ShowMess(why, MessInformation);
    return paid;
}

void TfrmGTFYscEdit::spread(SharedFees::Split what)
{
    // Shares of a record with a paid share keep their values.
    if (shares().rowCount() == 0 || SharedFees::hasPaidShare(shares()))
        return;
    // The form's usage and total are split over the rows. The what argument chooses whether usage,
    // cost or both are shared out.
    SharedFees::split(shares(), form()->value(kUsage).toDouble(), form()->value(kTotal).toDouble(), what);
    m_shares->refreshValues();
}

bool TfrmGTFYscEdit::splitEqually()
{
    if (refusedAsPaid(SharedFees::paidSplitRefusal()))
        return false;
    // A cell still being edited is committed before the split, so the split is not overwritten by
    // that typing afterwards.
    m_shares->grid()->commitEditing();
    spread(SharedFees::Split::Both);
    return true;
}

void TfrmGTFYscEdit::chooseMeter()
{
    if (refusedAsPaid(SharedFees::paidRechooseRefusal()))
        return;
    TDLGgtbXZ chooser(this);
    DispFormPos(&chooser, FormPlacement::Dialog);
    // A cancelled chooser changes nothing.
    if (chooser.exec() != QDialog::Accepted)
        return;
    takeMeter(chooser.meter(), chooser.households());
}

bool TfrmGTFYscEdit::takeMeter(const QVariantMap &meter, const QList<QVariantMap> &households)
{
    // An empty meter (none chosen) is refused the same way a paid record is.
    if (meter.isEmpty() || refusedAsPaid(SharedFees::paidRechooseRefusal()))
        return false;
    // The households first, so that the readings below split over them.
    if (!households.isEmpty()) {
        // The shares are replaced only when the chooser lists households. An empty list keeps the
        // current shares.
        SharedFees::replaceShares(shares(), households);
        m_shares->reload();
    }
    RecordForm *f = form();
    f->setValue(kCode, SharedMeters::fieldOf(meter, QStringLiteral("F_code")));
    f->setValue(QStringLiteral("F_GTname"), SharedMeters::fieldOf(meter, QStringLiteral("F_name")));
    f->setValue(QStringLiteral("F_GTtype"), SharedMeters::fieldOf(meter, QStringLiteral("F_type")));
    // The price is reset from the fee with each meter chosen.
    f->setValue(kPrice, m_fee.price);
    const double reading = SharedMeters::fieldOf(meter, QStringLiteral("F_amount")).toDouble();
    // The meter's stored reading becomes the previous reading. The current reading is filled only
    // while it is zero. Example: reading 1200 with current 0 gives 1200 for both and usage 0; a
    // current of 1350 already typed stays, giving usage 150.
    f->setValue(kPrevious, reading);
    if (f->value(kCurrent).toDouble() == 0)
        f->setValue(kCurrent, reading);
    // Both usage and cost are split over the shares once the fields are set.
    spread(SharedFees::Split::Both);
    return true;
}

void TfrmGTFYscEdit::removeShare()
{
    // The save would refuse it: say so now, while the share is still listed.
    if (refusedAsPaid(SharedFees::paidChangeRefusal()))
        return;
    m_shares->removeCurrentRow([this](int row) {
        // The question names the room code of the row being removed.
        return QStringLiteral("真的要删除当前房间编号为 \"") + shares().value(row, QStringLiteral("F_FZcode")).toString()
               + QStringLiteral("\"的分摊信息吗？");
    });
}

std::optional<QVariant> TfrmGTFYscEdit::writeRecord(const QVariant &id)
{
    // When the form's check fails, nothing is saved and no id is returned.
    if (!form()->checkReadable())
        return std::nullopt;
    // A cell still being edited is committed so that its value is saved with the shares.
    m_shares->grid()->commitEditing();
    SharedFeeRecord r = record();
    // The record, its shares and the fee are saved in one call, limited by the session's area
    // scope.
    const RuleOutcome outcome = SharedFees::save(dmData().ADOcnn(), r, id, shares(), m_fee, Session::current().areaScope());
    // The panel is reloaded whether or not the save succeeded, showing the batch as the save left
    // it.
    m_shares->reload();
    if (outcome.isDone()) {
        // After a successful save, the form takes the serial held in the record that was passed to
        // save.
        form()->setValue(kSerial, r.serial);
        return QVariant(outcome.id);
    }
    ShowMess(outcome.message, outcome.kind);
    // The input concerned, by its name or by its column.
    QWidget *input = outcome.focus.isEmpty() ? nullptr : findChild<QWidget *>(outcome.focus);
    if (!input && !outcome.focus.isEmpty())
        input = form()->input(outcome.focus);
    if (input)
        input->setFocus(Qt::OtherFocusReason);
    return std::nullopt;
}
