/*
 * Provides the base dialog for record windows: a toolbar, a main grid over a query model (or a
 * pending batch model when the description has a batch), detail grids under it and a status bar.
 * openTable reads rows, remembers the statement for reopenTable, and resets the ListNavigation
 * m_nav from the new row count. step moves m_nav and then the grid's current row, and m_stepping
 * stops the grid's row signal from feeding the move back. Detail grids follow the main grid's
 * current row. While any detail has pending changes, holdForPendingDetails disables every widget
 * that could change the master row. Subclasses provide openWindow, which runs once on the first
 * show, and may override handleKey and currentRecordChanged.
 */
#include "app/recordmanager/recordwindow.h"

#include "access/rules/session.h"
#include "app/datamodule.h"
#include "app/grid/gridcelldelegate.h"
#include "app/grid/gridcolumnformats.h"
#include "app/grid/gridview.h"
#include "app/grid/pendingbatchmodel.h"
#include "app/recordmanager/batchediting.h"
#include "app/recordmanager/detailgrid.h"
#include "app/rules/messages.h"
#include "app/recordmanager/keypreview.h"
#include "app/rules/recordsaver.h"
#include "app/recordmanager/reportactions.h"
#include "app/recordmanager/statuspanels.h"
#include "app/recordmanager/windowtoolbar.h"
#include "app/rules/writerefusals.h"
#include "db/conflict.h"

#include <QKeyEvent>
#include <QLoggingCategory>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcDelete, "velmora.delete")

const QString RecordWindow::kDeleteFailed = QStringLiteral("删除操作失败，请检查数据连接... ");

// m_layout is built with this as parent, so it becomes the dialog's layout, and the later widgets
// are stacked top to bottom in the order they are added.
RecordWindow::RecordWindow(const RecordWindowDef &definition, QWidget *parent)
    : QDialog(parent), m_def(definition), m_records(new QSqlQueryModel(this)), m_toolBar(new WindowToolBar(this)),
      m_grid(new GridView(this)), m_status(new StatusPanels(this)), m_layout(new QVBoxLayout(this))
{
    setObjectName(m_def.className);
    setWindowTitle(m_def.caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(true);
    resize(820, 540);

    // Tab key navigation is off, so Tab leaves the grid instead of moving between its cells.
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setTabKeyNavigation(false);
    m_grid->setColumns(m_def.columns);
    m_grid->setGridKey(m_def.gridKey);
    m_grid->setSortMode(m_def.sortMode);
    m_grid->setDescendingFirst(m_def.sortDescendingFirst);
    // Set to the query model first; holdRecordsInBatch below may replace it with the batch model.
    m_grid->setRecordSet(m_records);

    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    m_layout->addWidget(m_toolBar);
    m_layout->addWidget(m_grid, 1);
    // The batch's button bar is added right after the grid and before the detail grids, so it sits
    // between them.
    if (!m_def.batch.isEmpty())
        holdRecordsInBatch();
    for (const DetailDef &detail : std::as_const(m_def.details)) {
        auto *grid = new DetailGrid(detail, this);
        m_details.append(grid);
        m_layout->addWidget(grid, 1);
        // Every detail's signal re-checks all details, so the hold is released only when none of
        // them has changes left.
        connect(grid, &DetailGrid::changesPending, this, [this] { holdForPendingDetails(hasPendingDetails()); });
    }
    m_layout->addWidget(m_status);

    drawCellsAsDescribed();
    // m_batchEditing exists only when the description has a batch.
    if (m_batchEditing)
        m_batchEditing->addGrid(m_grid);
    followGrid(m_grid);
    if (m_def.multiSelect)
        m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The lambda calls the virtual handleKey at key time, so a subclass override is reached even
    // though it is installed in the base constructor.
    m_keys = new KeyPreview(this, [this](QKeyEvent *event) { return handleKey(event); });
    // Before the first show the formats are left alone, because openWindow applies them itself.
    connect(&dmData(), &TdmData::displayFormatsChanged, this, [this] {
        if (m_opened)
            applyDisplayFormats();
    });
}

RecordWindow::~RecordWindow()
{
    // The grids let go of the batch's rows before the batch goes.
    delete m_batchModel;
}

void RecordWindow::holdRecordsInBatch()
{
    // The batch lives as long as the window; the rule installer is optional.
    m_batch = std::make_unique<PendingBatch>(m_def.table);
    if (m_def.batch.installRules)
        m_def.batch.installRules(*m_batch);
    m_batchModel = new PendingBatchModel(m_batch.get(), this);
    m_grid->setRecordSet(m_batchModel);
    m_batchEditing = new BatchEditing(m_def.batch, this, m_batch.get(), m_batchModel, m_toolBar);
    m_layout->addWidget(m_batchEditing->buttonBar());
    // Rows generated into the batch, or dropped from it, count as the list.
    connect(m_batchModel, &QAbstractItemModel::modelReset, this, [this] {
        // A reset of the batch model counts as a new list: the navigation restarts from the new
        // row count and the status bar shows it.
        m_nav.opened(recordCount());
        showRecordCount();
    });
}

void RecordWindow::reject()
{
    // Closing is refused while the batch editing does not allow it, which covers Escape and the
    // exit button alike.
    if (m_batchEditing && !m_batchEditing->mayClose())
        return;
    QDialog::reject();
}

QToolButton *RecordWindow::button(const QString &name) const
{
    return m_toolBar->button(name);
}

void RecordWindow::addRecordButtons(const std::function<void()> &add, const std::function<void()> &edit,
                                    const std::function<void()> &remove)
{
    connect(m_toolBar->addButton(QStringLiteral("tbNew"), QStringLiteral("新增")), &QToolButton::clicked, this, add);
    connect(m_toolBar->addButton(QStringLiteral("tbEdit"), QStringLiteral("修改")), &QToolButton::clicked, this, edit);
    connect(m_toolBar->addButton(QStringLiteral("tbDel"), QStringLiteral("删除")), &QToolButton::clicked, this, remove);
    // A double click edits only while the edit button is enabled, so anything that disables the
    // button, such as a held detail, also blocks double clicks.
    const auto editIfEnabled = [this, edit] {
        if (button(QStringLiteral("tbEdit"))->isEnabled())
            edit();
    };
    connect(m_grid, &QAbstractItemView::doubleClicked, this, editIfEnabled);
    // m_details is already filled here, because the base constructor creates the detail grids
    // before a subclass adds its buttons.
    for (DetailGrid *detail : std::as_const(m_details))
        if (detail->definition().doubleClickEdits)
            connect(detail->grid(), &QAbstractItemView::doubleClicked, this, editIfEnabled);
}

BoundStatement RecordWindow::tableStatement() const
{
    BoundStatement s;
    // The default select ends in where (1=1), so each later clause can start with "and". A
    // described selectSql is used as it stands.
    s.sql = m_def.selectSql.isEmpty() ? QStringLiteral("select * from ") + m_def.table + QStringLiteral(" where (1=1) ")
                                      : m_def.selectSql;
    // Area-scoped windows add the operator's area clause and its binds.
    if (m_def.areaScoped) {
        const Session &session = Session::current();
        s.append(session.areaScopeClause(), session.areaScope().binds());
    }
    return s;
}

void RecordWindow::drawCellsAsDescribed()
{
    // Collects the columns that should show an empty cell for their marker date, and passes them
    // with the row-flag rule to the grid's cell delegate.
    QStringList markerDates;
    for (const GridColumn &c : std::as_const(m_def.columns))
        if (c.markerDatesEmpty)
            markerDates << c.fieldName;
    auto *cells = qobject_cast<GridCellDelegate *>(m_grid->itemDelegate());
    cells->blankEmptyDates(markerDates);
    cells->flagRowsBy(m_def.flagRowsBy);
}

void RecordWindow::addExtraButtons()
{
    for (const ExtraButtonDef &extra : std::as_const(m_def.extraButtons)) {
        // Each extra button is placed next to its anchor button, before it when place is Before.
        QToolButton *b = m_toolBar->insertButton(extra.name, extra.caption, extra.anchor,
                                                 extra.place == ExtraButtonDef::Before, extra.icon);
        if (extra.action)
            connect(b, &QToolButton::clicked, this, [this, action = extra.action] { action(*this); });
    }
}

bool RecordWindow::askDeleteCurrent(const QString &field) const
{
    // Uses a copy of the description's question with only the field replaced.
    DeleteQuestion question = m_def.deleteQuestion;
    question.field = field;
    return askDelete(question);
}

bool RecordWindow::askDelete(const DeleteQuestion &question) const
{
    // The question reads before, then the current row's value of the field, then after. A Question
    // box counts any answer but No as yes; otherwise an OK/Cancel box decides.
    const QString text = question.before + currentValue(question.field).toString() + question.after;
    if (question.box == DeleteQuestion::Question)
        return ShowMess(text, MessQuestion) != AnswerNo;
    return AskOkCancel(QStringLiteral("系统提示"), text);
}

bool RecordWindow::deleteCurrentRow()
{
    // The current row is removed by its F_ID under the operator's area scope when the window is
    // area-scoped, along with the described delete check and the deletes that go with it.
    const RecordSaver::Result result =
        RecordSaver(dmData().ADOcnn())
            .remove(m_def.table, currentValue(QStringLiteral("F_ID")),
                    m_def.areaScoped ? Session::current().areaScope() : AreaScope(), m_def.deleteCheck,
                    m_def.deleteAlso);
    // true tells the caller to re-read the list. A row another client already deleted returns true
    // as well, so the list drops it.
    switch (result.status) {
    case RecordSaver::Status::Saved:
        return true;
    case RecordSaver::Status::Refused:
        ShowMess(result.refusal.message, result.refusal.kind);
        return false;
    case RecordSaver::Status::Gone:
        // Another client deleted it: the list is shown again without it.
        ShowMess(WriteRefusals::goneOnDelete(), MessWarning);
        return true;
    default:
        // Any other status is logged under velmora.delete and shown as a conflict message when
        // result.conflicted is set, otherwise as kDeleteFailed.
        qCWarning(lcDelete).noquote() << "deleting from" << m_def.table << "failed:" << result.error;
        ShowMess(result.conflicted ? db::conflictMessage() : kDeleteFailed, MessError);
        return false;
    }
}

std::optional<bool> RecordWindow::pressRecordKey(QKeyEvent *event)
{
    // Modifiers must match exactly, so Ctrl+Shift+A is not a record key. A keypad key still counts
    // as unmodified.
    const bool ctrl = event->modifiers() == Qt::ControlModifier;
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (ctrl && event->key() == Qt::Key_A)
        return m_toolBar->clickIfEnabled(QStringLiteral("tbNew"));
    if (ctrl && event->key() == Qt::Key_E)
        return m_toolBar->clickIfEnabled(QStringLiteral("tbEdit"));
    if (ctrl && event->key() == Qt::Key_S)
        return m_toolBar->clickIfEnabled(QStringLiteral("tbSave"));
    if (plain && event->key() == Qt::Key_Escape)
        return m_toolBar->clickIfEnabled(QStringLiteral("tbCancel")) || m_toolBar->clickIfEnabled(QStringLiteral("tbExit"));
    if (plain && event->key() == Qt::Key_Delete)
        return m_toolBar->clickIfEnabled(QStringLiteral("tbDel"));
    // nullopt means the key is not a record key. A false from clickIfEnabled means it was one
    // whose button could not be clicked.
    return std::nullopt;
}

void RecordWindow::addNavigationButtons()
{
    connect(m_toolBar->addButton(QStringLiteral("tbFirst"), QStringLiteral("首项")), &QToolButton::clicked, this,
            &RecordWindow::navigateFirst);
    connect(m_toolBar->addButton(QStringLiteral("tbPrior"), QStringLiteral("前项")), &QToolButton::clicked, this,
            &RecordWindow::navigatePrior);
    connect(m_toolBar->addButton(QStringLiteral("tbNext"), QStringLiteral("后项")), &QToolButton::clicked, this,
            &RecordWindow::navigateNext);
    connect(m_toolBar->addButton(QStringLiteral("tbLast"), QStringLiteral("末项")), &QToolButton::clicked, this,
            &RecordWindow::navigateLast);
}

// The print and design menus list the same reports; the design menu uses designCaption where one
// is given. A chosen entry's index reaches printReport or designReport.
void RecordWindow::addReportButtons(const QString &designName, const QString &exportName)
{
    QStringList entries, designEntries;
    for (const ReportDef &r : std::as_const(m_def.reports)) {
        entries << r.caption;
        designEntries << (r.designCaption.isEmpty() ? r.caption : r.designCaption);
    }
    m_toolBar->addMenuButton(QStringLiteral("tbPrint"), QStringLiteral("打印"), entries,
                             [this](int layout) { printReport(layout); });
    m_toolBar->addMenuButton(designName, QStringLiteral("设置"), designEntries,
                             [this](int layout) { designReport(layout); });
    if (!exportName.isEmpty())
        connect(m_toolBar->addButton(exportName, QStringLiteral("导出")), &QToolButton::clicked, this,
                &RecordWindow::exportGrid);
}

void RecordWindow::addExitButton()
{
    connect(m_toolBar->addButton(QStringLiteral("tbExit"), QStringLiteral("退出")), &QToolButton::clicked, this,
            &QDialog::reject);
}

void RecordWindow::followGrid(GridView *grid)
{
    // Each grid is connected once, and replaced grids stay connected, so the lambda ignores every
    // grid that is not the current m_grid.
    if (m_connectedGrids.contains(grid))
        return;
    m_connectedGrids << grid;
    connect(grid, &GridView::currentRowChanged, this, [this, grid](int row) {
        if (grid != m_grid)
            return;
        // Moves made by step are already known to m_nav, and a row of -1 is not passed on.
        if (!m_stepping && row >= 0)
            m_nav.movedTo(row);
        showDetailsOfCurrentRow();
        currentRecordChanged(row);
    });
}

void RecordWindow::replaceGridWith(QWidget *container)
{
    // The container takes the grid's place in the layout with the same stretch 1.
    m_layout->insertWidget(m_layout->indexOf(m_grid), container, 1);
}

void RecordWindow::useRecordSet(GridView *grid, QSqlQueryModel *records, const QList<ReportDef> &reports,
                                const QString &exportTitle)
{
    // Switches the window to another grid and model. The navigation restarts from the new count
    // and current row, and the reports and export title are replaced.
    followGrid(grid);
    if (m_def.multiSelect)
        grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid = grid;
    m_records = records;
    m_def.reports = reports;
    m_def.exportTitle = exportTitle;
    m_nav.opened(recordCount());
    if (currentRow() >= 0)
        m_nav.movedTo(currentRow());
    applyNavigationButtons();
    showRecordCount();
}

void RecordWindow::addAboveGrid(QWidget *widget)
{
    m_layout->insertWidget(m_layout->indexOf(m_grid), widget);
}

void RecordWindow::addBelowGrid(QWidget *widget)
{
    m_layout->insertWidget(m_layout->indexOf(m_grid) + 1, widget);
}

void RecordWindow::applyDisplayFormats()
{
    // A format class of zero or less leaves the main grid's formats as they are.
    if (m_def.formatClass > 0)
        ApplyColumnFormats(m_grid, m_def.formatClass);
    for (const QString &field : m_def.totalFormatFields)
        if (const int c = m_grid->columnOfField(field); c >= 0)
            m_grid->setColumnDisplayFormat(c, dmData().TotalFormat());
    for (DetailGrid *detail : std::as_const(m_details))
        if (detail->definition().formatClass > 0)
            ApplyColumnFormats(detail->grid(), detail->definition().formatClass);
}

void RecordWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_opened makes openWindow run on the first show only. Status panel 4 gets the company label.
    if (!m_opened) {
        m_opened = true;
        m_status->setPanelText(4, StatusPanels::companyLabel() + QStringLiteral("  "));
        openWindow();
    }
}

bool RecordWindow::openTable(const BoundStatement &statement)
{
    // Pending changes are written or dropped before the list is read again.
    if (m_batchEditing && m_batchEditing->isEditing())
        return false;
    // Remembered before reading, so reopenTable repeats the statement even when this read fails.
    m_lastStatement = statement;
    // Any sort the user applied is cleared before the new rows arrive.
    m_grid->clearSort();
    const bool ok = m_batch ? openBatch(statement) : dmData().OpenQuery(m_records, statement.sql, statement.binds);
    // The navigation, record count and details all follow the new list, whether or not the read
    // succeeded.
    m_nav.opened(recordCount());
    showRecordCount();
    showDetailsOfCurrentRow();
    return ok;
}

bool RecordWindow::openBatch(const BoundStatement &statement)
{
    QSqlQuery query = dmData().Query();
    const bool ok = dmData().OpenQuery(query, statement.sql, statement.binds);
    // A failed read empties the batch, so the grid shows no rows instead of the old ones.
    if (ok)
        m_batch->load(query);
    else
        m_batch->clear();
    m_batchModel->reload();
    return ok;
}

bool RecordWindow::reopenTable()
{
    return openTable(m_lastStatement);
}

int RecordWindow::recordCount() const
{
    return m_grid->rowCount();
}

int RecordWindow::currentRow() const
{
    return m_grid->currentRow();
}

QVariant RecordWindow::currentValue(const QString &field) const
{
    return m_grid->currentValue(field);
}

void RecordWindow::locateId(const QVariant &id)
{
    // A null id, or one not found in the F_ID column, moves to the last row.
    const int row = id.isNull() ? -1 : m_grid->findRow(QStringLiteral("F_ID"), id);
    if (row < 0)
        goToLastRow();
    else
        m_grid->setCurrentRow(row);
}

void RecordWindow::goToLastRow()
{
    step(&ListNavigation::moveLast, false);
}

void RecordWindow::showRecordCount()
{
    m_status->setPanelText(3, QStringLiteral("记录数：") + QString::number(recordCount()));
}

// Applies a navigation move to m_nav, then moves the grid only when the target row is valid and
// differs from the current one. m_stepping is set around the move so the row-changed handler in
// followGrid does not report it back.
void RecordWindow::step(void (ListNavigation::*move)(), bool buttons)
{
    (m_nav.*move)();
    m_stepping = true;
    if (m_nav.row() >= 0 && m_nav.row() != m_grid->currentRow())
        m_grid->setCurrentRow(m_nav.row());
    m_stepping = false;
    if (buttons)
        applyNavigationButtons();
}

// The navigate* steps refresh the navigation buttons; the move* steps below leave them alone.
void RecordWindow::navigateFirst() { step(&ListNavigation::first, true); }
void RecordWindow::navigatePrior() { step(&ListNavigation::prior, true); }
void RecordWindow::navigateNext() { step(&ListNavigation::next, true); }
void RecordWindow::navigateLast() { step(&ListNavigation::last, true); }
void RecordWindow::moveFirst() { step(&ListNavigation::moveFirst, false); }
void RecordWindow::movePrior() { step(&ListNavigation::movePrior, false); }
void RecordWindow::moveNext() { step(&ListNavigation::moveNext, false); }
void RecordWindow::moveLast() { step(&ListNavigation::moveLast, false); }

void RecordWindow::applyNavigationButtons()
{
    const ListNavigation::Buttons &b = m_nav.buttons();
    m_toolBar->setButtonEnabled(QStringLiteral("tbFirst"), b.first);
    m_toolBar->setButtonEnabled(QStringLiteral("tbPrior"), b.prior);
    m_toolBar->setButtonEnabled(QStringLiteral("tbNext"), b.next);
    m_toolBar->setButtonEnabled(QStringLiteral("tbLast"), b.last);
}

ReportData RecordWindow::reportData() const
{
    ReportData data;
    data.master = m_grid->records();
    // With no current row, the report starts at row 0.
    data.masterCurrentRow = qMax(0, currentRow());
    // The company's name for the heading of printed notices and lists; a
    // failure to read it only leaves the heading empty.
    QSqlQuery company(dmData().ADOcnn());
    // The first sysInfo row by F_ID supplies CompanyName.
    if (company.exec(QStringLiteral("select F_name from sysInfo order by F_ID")) && company.next())
        data.variables.insert(QStringLiteral("CompanyName"), company.value(0).toString());
    // The second data set: the rows of the first detail grid, read again
    // for each master row printed (the window shows its own row again afterwards).
    if (DetailGrid *detail = m_details.value(0)) {
        data.detail = detail->grid()->records();
        const QString masterColumn = detail->definition().masterColumn;
        GridView *masterGrid = m_grid;
        // The lambda holds the detail and the main grid, so each printed master row re-reads the
        // detail rows by its master column value.
        data.masterRowChanged = [detail, masterGrid, masterColumn](int row) {
            detail->showMaster(masterGrid->value(row, masterColumn));
        };
    }
    return data;
}

void RecordWindow::printReport(int layout)
{
    // Nothing is printed from an empty list or with a layout index out of range.
    if (!hasRows() || layout < 0 || layout >= m_def.reports.size())
        return;
    const ReportDef &report = m_def.reports.at(layout);
    m_printingLayout = layout;
    // A report without a template prints the grid as shown; a templated report is previewed only
    // after confirmTemplatePrint agrees.
    if (report.templateName.isEmpty())
        ReportActions::current().printGrid(m_grid->snapshot(), windowTitle(), 0, QStringLiteral("date"),
                                           gridPrintHeader());
    else if (confirmTemplatePrint(layout))
        ReportActions::current().preview(report.templateName, reportData(), this);
    // Printing may have moved the detail to other master rows, so it is shown again for the
    // window's own row.
    showDetailsOfCurrentRow();
}

void RecordWindow::designReport(int layout)
{
    if (layout < 0 || layout >= m_def.reports.size())
        return;
    const ReportDef &report = m_def.reports.at(layout);
    m_printingLayout = layout;
    if (!report.templateName.isEmpty())
        ReportActions::current().design(report.templateName, reportData(), this);
    showDetailsOfCurrentRow();
}

void RecordWindow::exportGrid()
{
    ReportActions::current().exportGrid(m_grid->snapshot(), m_def.exportTitle, true);
}

bool RecordWindow::actOnNavigationKey(QKeyEvent *event)
{
    // Ctrl and Alt combinations are left to others; Shift is ignored here.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    QString name;
    switch (event->key()) {
    case Qt::Key_PageUp:
        name = QStringLiteral("tbPrior");
        break;
    case Qt::Key_PageDown:
        name = QStringLiteral("tbNext");
        break;
    case Qt::Key_Home:
        name = QStringLiteral("tbFirst");
        break;
    case Qt::Key_End:
        name = QStringLiteral("tbLast");
        break;
    default:
        return false;
    }
    // A key the window acted on goes no further: the grid would move a
    // second time.
    return m_toolBar->clickIfEnabled(name);
}

bool RecordWindow::handleKey(QKeyEvent *event)
{
    // Navigation keys come first; otherwise Enter may move the focus.
    return actOnNavigationKey(event) || KeyPreview::enterMovesFocus(this, event);
}

void RecordWindow::currentRecordChanged(int row)
{
    // The base window does nothing when the current row changes; subclasses override this.
    Q_UNUSED(row)
}

// --- detail grids -----------------------------------------------------------

void RecordWindow::showDetailsOfCurrentRow()
{
    for (DetailGrid *detail : std::as_const(m_details)) {
        // With no current row the key is null, which empties each detail.
        const QVariant key = currentRow() >= 0 ? currentValue(detail->definition().masterColumn) : QVariant();
        // The same master again (the list was re-read) keeps what is pending.
        if (detail->hasChanges() && key == detail->masterKey())
            continue;
        detail->showMaster(key);
    }
}

bool RecordWindow::hasPendingDetails() const
{
    for (const DetailGrid *detail : m_details)
        if (detail->hasChanges())
            return true;
    return false;
}

bool RecordWindow::writeDetails()
{
    for (DetailGrid *detail : std::as_const(m_details))
        if (detail->hasChanges() && !detail->write(dmData().ADOcnn()))
            return false;
    return true;
}

void RecordWindow::discardDetails()
{
    for (DetailGrid *detail : std::as_const(m_details))
        detail->discard();
}

void RecordWindow::addDetailButtons()
{
    for (const DetailDef &detail : std::as_const(m_def.details)) {
        if (!detail.saveButton.name.isEmpty()) {
            QToolButton *save = m_toolBar->addButton(detail.saveButton.name, detail.saveButton.caption);
            // The save and cancel buttons start disabled; holdForPendingDetails enables them while
            // changes are pending.
            save->setEnabled(false);
            connect(save, &QToolButton::clicked, this, [this] { writeDetails(); });
            m_detailButtons << detail.saveButton.name;
        }
        if (!detail.cancelButton.name.isEmpty()) {
            QToolButton *cancel = m_toolBar->addButton(detail.cancelButton.name, detail.cancelButton.caption);
            cancel->setEnabled(false);
            connect(cancel, &QToolButton::clicked, this, [this] { discardDetails(); });
            m_detailButtons << detail.cancelButton.name;
        }
    }
}

void RecordWindow::holdForPendingDetails(bool hold)
{
    // Runs only when the requested state differs from the current one, judged by whether any
    // widgets are held.
    if (hold == !m_heldWidgets.isEmpty())
        return;
    if (!hold) {
        for (QWidget *widget : std::as_const(m_heldWidgets))
            widget->setEnabled(true);
        m_heldWidgets.clear();
    } else {
        // Everything that could move to another master row or re-read the
        // list: the grid, the widgets above it and the other buttons.
        QList<QWidget *> candidates{m_grid};
        for (int i = 0; i < m_layout->count(); ++i) {
            QWidget *widget = m_layout->itemAt(i)->widget();
            // Candidates are the layout's widgets other than the toolbar, status bar, detail grids
            // and the grid, which is already listed, plus every toolbar button that is not a
            // detail button.
            if (widget && widget != m_toolBar && widget != m_status && !qobject_cast<DetailGrid *>(widget)
                && widget != m_grid)
                candidates << widget;
        }
        for (QToolButton *b : m_toolBar->findChildren<QToolButton *>())
            if (!m_detailButtons.contains(b->objectName()))
                candidates << b;
        for (QWidget *widget : std::as_const(candidates)) {
            // Only widgets that are enabled now are disabled and remembered, so releasing the hold
            // does not enable widgets that were disabled before it.
            if (widget->isEnabled()) {
                widget->setEnabled(false);
                m_heldWidgets << widget;
            }
        }
    }
    // The detail save and cancel buttons are enabled exactly while the hold is on.
    for (const QString &name : std::as_const(m_detailButtons))
        if (QToolButton *b = m_toolBar->button(name))
            b->setEnabled(hold);
}
