/*
 * Builds the list window of shared-fee records. The left panel lists the by-usage fee items, and
 * choosing one sets the current fee's name and price, retitles the window and refreshes the list.
 * listStatement then reads only that item's records, narrowed by the filter bar. Below the records
 * sits a detail grid of shares, linked by F_GTid and using the edit window's share columns. New
 * and edit open a TfrmGTFYscEdit with the current fee, and a deletion goes through
 * fees::SharedFees::remove, whose refusal is shown instead of refreshing.
 */
#include "fees/sharedmeters/tfrmgtfyscgl.h"

#include "access/rules/session.h"
#include "app/datamodule.h"
#include "app/formplacement.h"
#include "app/grid/gridview.h"
#include "app/recordmanager/detailgrid.h"
#include "app/recordmanager/filterbar.h"
#include "app/recordmanager/gridsidepanel.h"
#include "app/recordmanager/inputs/tickdateedit.h"
#include "app/recordmanager/valuelistpanel.h"
#include "app/rules/messages.h"
#include "fees/rules/feeitemlist.h"
#include "fees/rules/sharedfees.h"
#include "fees/sharedmeters/tdlggtbxz.h"
#include "fees/sharedmeters/tfrmgtfyscedit.h"

#include <QComboBox>
#include <QSqlQuery>
#include <QToolButton>

namespace {

const QString kCaption = QStringLiteral("应交物业费用管理");
const QString kUsage = QStringLiteral("按用量");

// Field names are Latin-1 and captions UTF-8 because the captions are Chinese literals; without a
// footer argument the column has no footer.
GridColumn column(const char *field, const char *caption, int width, int footer = GridColumn::NoFooter)
{
    GridColumn c;
    c.fieldName = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.width = width;
    c.footerType = footer;
    return c;
}

// Every date column is 80 wide and centred.
GridColumn date(const char *field, const char *caption)
{
    GridColumn c = column(field, caption, 80);
    c.alignment = GridColumn::Centre;
    return c;
}

// A text filter that matches the typed text anywhere in the column.
FilterDef contains(const char *caption, const char *field)
{
    FilterDef f;
    f.caption = QString::fromUtf8(caption);
    f.column = QString::fromLatin1(field);
    f.match = ClauseBuilder::Match::Contains;
    return f;
}

}  // namespace

ListWindowDef TfrmGTFYscgl::definition()
{
    ListWindowDef d;
    d.className = QStringLiteral("TfrmGTFYscgl");
    d.caption = QStringLiteral("物业公摊费用管理");
    d.table = fees::SharedFees::kTable;
    d.gridKey = QStringLiteral("wyGTFYscgl1");
    d.formatClass = 1;
    d.sortMode = GridView::SortMode::AnyButMemo;
    d.columns = {column("F_GTcode", "公摊编号", 70),    column("F_GTname", "公摊名称", 110),
                 column("F_GTtype", "公摊类型", 70),    column("F_GThs", "户数", 40),
                 date("F_fromDate", "上次日期"),        date("F_toDate", "本次日期"),
                 date("F_SFdate", "交费期限"),          column("F_Bamount", "上次读数", 70),
                 column("F_Eamount", "本次读数", 70),   column("F_amount", "实用量", 70),
                 column("F_price", "单价", 60),         column("F_totalPrice", "应交费用", 80),
                 date("F_editDate", "编辑日期")};
    d.reports = {{QStringLiteral("公摊费用记录列表"), QStringLiteral("frGTFYscgl")},
                 {QStringLiteral("公摊费用分布表格"), QStringLiteral("frGTFYscgl1")}};
    d.exportTitle = QStringLiteral("物业应交费用统计列表");
    // Both bounds are on F_editDate, so the range narrows by editing date, not by the reading
    // dates.
    d.filters = {FilterDef::dateBound(FilterDef::DateFrom, QStringLiteral("dtpFromDate"), QStringLiteral("编辑日期：自"),
                                      QStringLiteral("F_editDate"), true),
                 FilterDef::dateBound(FilterDef::DateTo, QStringLiteral("dtpToDate"), QStringLiteral("至"),
                                      QStringLiteral("F_editDate"), true),
                 contains("公摊编号", "F_GTcode"), contains("公摊名称", "F_GTname"), contains("备    注", "F_memo1")};

    // Shares are payable-fee rows whose F_GTid equals the current record's F_GTid, in F_ID order.
    // Their columns come from the edit window, so this grid and the editor show the same fields.
    DetailDef shares;
    shares.table = fees::PayableFees::kTable;
    shares.orderBy = QStringLiteral("order by F_ID");
    shares.masterColumn = QStringLiteral("F_GTid");
    shares.detailColumn = QStringLiteral("F_GTid");
    shares.gridKey = QStringLiteral("wyGTFYscgl2");
    shares.formatClass = 1;
    shares.columns = TfrmGTFYscEdit::shareColumns();
    shares.sortMode = GridView::SortMode::AnyButMemo;
    d.details = {shares};

    // The question is built from three parts: the text, the current row's F_GTcode, then the
    // closing text.
    d.deleteQuestion = {QStringLiteral("真的要删除当前公表编号为"), QStringLiteral("F_GTcode"),
                        QStringLiteral("公摊用户记录吗？"), DeleteQuestion::Question};
    // Wraps a member function as a callback on the base window, casting it back to TfrmGTFYscgl;
    // it relies on the callback being given the window built from this definition.
    const auto on = [](void (TfrmGTFYscgl::*action)()) {
        return [action](RecordListWindow &w) { (static_cast<TfrmGTFYscgl &>(w).*action)(); };
    };
    // New opens the editor in mode 0 even when the list is empty; edit and delete first check for
    // rows.
    d.onNew = [](RecordListWindow &w) { static_cast<TfrmGTFYscgl &>(w).openEditWindow(0); };
    d.onEdit = on(&TfrmGTFYscgl::changeRecord);
    d.onDelete = on(&TfrmGTFYscgl::removeRecord);
    return d;
}

TfrmGTFYscgl::TfrmGTFYscgl(QWidget *parent) : RecordListWindow(definition(), parent)
{
    resize(1100, 620);
    // The kind is fixed to by-usage before any item is chosen, because chooseItem looks the price
    // up by this kind.
    m_fee.kind = kUsage;
    buildLeftPanel();
    connect(detailGrid()->grid(), &QAbstractItemView::doubleClicked, this, [this] { changeRecord(); });
}

void TfrmGTFYscgl::buildLeftPanel()
{
    // Only the by-usage kind is offered and its selector is disabled, and with no "all" row every
    // row is a concrete item.
    m_items = new ValueListPanel({kUsage}, this);
    m_items->setAllRow(false);
    m_items->setMinimumWidth(150);
    m_items->kindSelector()->setEnabled(false);
    GridSidePanel::placeLeft(this, grid(), m_items, 170);
    auto *toggle = new QToolButton(this);
    toggle->setObjectName(QStringLiteral("SpeedButton2"));
    toggle->setText(QStringLiteral("列表"));
    toggle->setCheckable(true);
    toggle->setChecked(true);
    // The button starts checked to match the panel, which is visible; toggling it shows or hides
    // the panel.
    filterBar()->addInFront(toggle);
    connect(toggle, &QToolButton::toggled, m_items, &QWidget::setVisible);
    connect(m_items, &ValueListPanel::refreshClicked, this, &TfrmGTFYscgl::fillItems);
    connect(m_items, &ValueListPanel::rowClicked, this, &TfrmGTFYscgl::chooseItem);
}

void TfrmGTFYscgl::openWindow()
{
    // The stored column settings are saved from here but not loaded.
    applyDisplayFormats();
    // The items are filled on every open, so the item list reflects the data at that time.
    fillItems();
}

void TfrmGTFYscgl::fillItems()
{
    // The names come from the first column of each row. If the query fails, the panel is filled
    // with no names.
    QStringList names;
    QSqlQuery query = dmData().Query();
    const BoundStatement items = fees::FeeItemList::statement(kUsage, Session::current().areaScope());
    if (dmData().OpenQuery(query, items.sql, items.binds)) {
        while (query.next())
            names << query.value(0).toString();
    }
    m_items->fill(names, kUsage, [this] { chooseItem(); });
}

void TfrmGTFYscgl::chooseItem()
{
    // With no row selected the name becomes an empty string. The title reads the caption, "-->"
    // and the name.
    m_fee.name = m_items->selectedValue().value_or(QString());
    m_fee.price = fees::CurrentFee::lookupPrice(dmData().ADOcnn(), m_fee.kind, m_fee.name);
    setWindowTitle(kCaption + QStringLiteral("-->") + m_fee.name);
    RefreshList();
}

BoundStatement TfrmGTFYscgl::listStatement() const
{
    // The base statement is limited to the chosen item and the session's area scope. The filter
    // bar's conditions are added, then rows are ordered by editing date, with F_ID breaking ties.
    BoundStatement s = fees::SharedFees::listStatement(dmData().ADOcnn(), m_fee.name, Session::current().areaScope());
    ClauseBuilder filter;
    filterBar()->appendCondition(filter);
    filter.appendTo(s);
    s.append(QStringLiteral(" order by F_editDate, F_ID"));
    return s;
}

ReportData TfrmGTFYscgl::reportData() const
{
    ReportData data = RecordListWindow::reportData();
    // The range caption uses each bound's date and whether it is ticked. It goes to the report
    // both as the MemoDate text object and as the memDate variable.
    const TickDateEdit *from = filterBar()->dateBound(QStringLiteral("dtpFromDate"));
    const TickDateEdit *to = filterBar()->dateBound(QStringLiteral("dtpToDate"));
    const QString range = TdmData::DateRangeCaption(from->date(), from->isTicked(), to->date(), to->isTicked());
    data.objectTexts.insert(QStringLiteral("MemoDate"), range);
    data.variables.insert(QStringLiteral("memDate"), range);
    return data;
}

void TfrmGTFYscgl::openEditWindow(int mode)
{
    // The editor is a local object, so it is destroyed when this method returns.
    TfrmGTFYscEdit editor(this, m_fee);
    DispFormPos(&editor, FormPlacement::LargeWindow);
    editor.OpenInMode(mode);
}

void TfrmGTFYscgl::changeRecord()
{
    // With an empty list, the kEmptyTable error is shown instead of opening the editor on no
    // record.
    if (!hasRows()) {
        ShowMess(kEmptyTable, MessError);
        return;
    }
    openEditWindow(1);
}

void TfrmGTFYscgl::removeRecord()
{
    // confirmDelete asks the definition's delete question; a refusal leaves everything as it is.
    if (!hasRows() || !confirmDelete())
        return;
    // The record is removed by the current row's F_GTid within the area scope. An outcome that is
    // not done shows its own message and kind, and the list is not refreshed.
    const RuleOutcome outcome =
        fees::SharedFees::remove(dmData().ADOcnn(), currentValue(QStringLiteral("F_GTid")).toString(),
                                 Session::current().areaScope());
    if (!outcome.isDone()) {
        ShowMess(outcome.message, outcome.kind);
        return;
    }
    RefreshList();
}

QList<QWidget *> TfrmGTFYscgl::snapshotCompanions()
{
    // The editor is put in new mode and loaded as for a new record, so its picture shows an empty
    // form; the meter chooser is returned beside it.
    auto *editor = new TfrmGTFYscEdit(this, m_fee);
    editor->ApplyMode(RecordEditWindow::NewMode);
    editor->LoadFields(false);
    return {editor, new TDLGgtbXZ(this)};
}
