/*
 * Builds a statistics window: a panel of captioned criteria above the result grid, optional result
 * pages shown as tabs, and an optional chart beside them. query() turns ticked dates and filled
 * inputs into a clause. Without a described query step it opens the table with that clause. With a
 * step, it first runs the step in a transaction and then opens the described result select. A
 * cross table's value columns are named by a names query and inserted into the designed columns at
 * an anchor. Until the first query, the navigation, print and export buttons stay off unless the
 * description enables them at start.
 */
#include "app/recordmanager/statisticswindow.h"

#include "access/rules/session.h"
#include "app/charts/chartpanel.h"
#include "app/datamodule.h"
#include "app/grid/gridconfig.h"
#include "app/grid/gridview.h"
#include "app/recordmanager/detailgrid.h"
#include "app/recordmanager/fieldwidgetfactory.h"
#include "app/recordmanager/inputs/fieldinput.h"
#include "app/recordmanager/statuspanels.h"
#include "app/recordmanager/windowtoolbar.h"
#include "app/rules/messages.h"
#include "db/transactionguard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

Q_LOGGING_CATEGORY(lcStatistics, "velmora.statistics")

namespace {

// The only text the operator sees for a failed query; the details go to the log.
const QString kQueryFailed = QStringLiteral("操作失败，请检查数据连接... ");

}  // namespace

StatisticsWindow::StatisticsWindow(const StatisticsWindowDef &definition, QWidget *parent)
    : RecordWindow(definition, parent), m_def(definition), m_panel(new QWidget(this))
{
    WindowToolBar *bar = toolBar();
    connect(bar->addButton(QStringLiteral("tbQuery"), QStringLiteral("查询")), &QToolButton::clicked, this,
            &StatisticsWindow::query);
    bar->addSeparator();
    addNavigationButtons();
    bar->addSeparator();
    addReportButtons(QStringLiteral("tbSet"), QStringLiteral("tbExpert"));
    if (!m_def.chart.isEmpty())
        bar->addMenuButton(QStringLiteral("tbChart"), QStringLiteral("图表"),
                           {QStringLiteral("打印图表"), QStringLiteral("图表另存为PNG图片...")},
                           [this](int entry) { chartMenu(entry); });
    bar->addSeparator();
    addExitButton();
    addExtraButtons();

    m_panel->setObjectName(QStringLiteral("pnlCriteria"));
    // Caption and input side by side, in rows of criteriaPerRow pairs whose
    // columns line up; a date's caption is its tick box.
    auto *grid = new QGridLayout(m_panel);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    // Two layout columns per criterion. For example, with criteriaPerRow 3, criterion 4 lands in
    // row 1, with its caption in column 2 and its input in column 3. A criteriaPerRow of 0 puts
    // every criterion on one row, and the guards keep an empty list from dividing by zero.
    const int perRow = m_def.criteriaPerRow > 0 ? m_def.criteriaPerRow : int(m_def.criteria.size());
    for (int i = 0; i < m_def.criteria.size(); ++i) {
        const CriterionDef &c = m_def.criteria.at(i);
        const int row = perRow > 0 ? i / perRow : 0;
        const int column = perRow > 0 ? (i % perRow) * 2 : i * 2;
        QWidget *caption = nullptr;
        QWidget *input = nullptr;
        // Date and month criteria take a tick box as caption; appendCriteria uses the bound only
        // while the box is ticked. A date shows a calendar popup, while a month shows yyyy-MM
        // without one.
        if (c.isDate() || c.kind == CriterionDef::Month) {
            // The tick box carries the caption and switches the bound on.
            auto *tick = new QCheckBox(c.caption, m_panel);
            tick->setObjectName(c.tickName);
            auto *date = new QDateEdit(QDate::currentDate(), m_panel);
            date->setCalendarPopup(c.isDate());
            date->setDisplayFormat(c.isDate() ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM"));
            if (c.kind == CriterionDef::Month) {
                // The month picker works only while its box is ticked.
                date->setEnabled(false);
                connect(tick, &QCheckBox::toggled, date, &QWidget::setEnabled);
            }
            m_ticks.insert(c.widgetName, tick);
            caption = tick;
            input = date;
        } else {
            caption = new QLabel(c.caption, m_panel);
            // Other criteria get the input the field widget factory makes for the criterion's
            // input description on the window's table.
            input = FieldWidgetFactory::create(c.input(), m_def.table, m_panel)->widget();
        }
        input->setMinimumWidth(110);
        grid->addWidget(caption, row, column, Qt::AlignRight);
        grid->addWidget(input, row, column + 1);
        // The criterion's widget name is the key that later reads use to find this input in
        // m_inputs and its tick box in m_ticks.
        input->setObjectName(c.widgetName);
        m_inputs.insert(c.widgetName, input);
    }
    // Kept so that addCriterionWidget can go on filling cells after the described criteria.
    m_criteriaGrid = grid;
    m_criteriaPerRow = perRow;
    m_criteriaCells = int(m_def.criteria.size());
    // An empty stretching column to the right of the last pair (column 6 when there are 3 per row)
    // keeps the pairs packed to the left.
    grid->setColumnStretch(perRow * 2, 1);
    addAboveGrid(m_panel);
    // With a chart, the grid (or the pages) and the chart share the place of the grid.
    QSplitter *host = nullptr;
    if (!m_def.chart.isEmpty()) {
        host = new QSplitter(Qt::Horizontal, this);
        host->setObjectName(QStringLiteral("splChart"));
        host->setChildrenCollapsible(false);
        replaceGridWith(host);
    }
    // Pages go into the splitter when there is one, or otherwise in place of the grid. Without
    // pages, the window's own grid is put into the splitter instead.
    buildPages(host);
    if (host) {
        if (!m_tabs)
            host->addWidget(RecordWindow::grid());
        buildChart();
        host->addWidget(m_chart);
        host->setStretchFactor(0, 1);
        // The chart takes its described width and the grid side takes the rest of the current
        // width; only the grid side grows when the window is resized.
        host->setSizes({width() - m_def.chart.width, m_def.chart.width});
    }
}

// Continues the constructor's cell count. With 5 described criteria and 3 per row, the next pair
// goes to row 1, column 4. A null caption leaves its cell empty.
void StatisticsWindow::addCriterionWidget(QWidget *caption, QWidget *input)
{
    const int i = m_criteriaCells++;
    const int row = m_criteriaPerRow > 0 ? i / m_criteriaPerRow : 0;
    const int column = m_criteriaPerRow > 0 ? (i % m_criteriaPerRow) * 2 : i * 2;
    if (caption)
        m_criteriaGrid->addWidget(caption, row, column, Qt::AlignRight);
    m_criteriaGrid->addWidget(input, row, column + 1);
}

void StatisticsWindow::buildChart()
{
    m_chart = new ChartPanel(m_def.chart.title, this);
    // Named chtResult unless the description gives a name. The minimum width, together with the
    // splitter's non-collapsible children, keeps the chart at least at its described width.
    m_chart->setObjectName(m_def.chart.name.isEmpty() ? QStringLiteral("chtResult") : m_def.chart.name);
    m_chart->setMinimumWidth(m_def.chart.width);
}

void StatisticsWindow::buildPages(QWidget *host)
{
    if (m_def.pages.isEmpty())
        return;
    // Page 0 reuses the window's own grid and record set; each later page gets a new grid and
    // model of its own. m_pageGrids and m_pageRecords hold them at the page's index, which
    // showPage and pageGrid rely on.
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    if (auto *splitter = qobject_cast<QSplitter *>(host))
        splitter->addWidget(m_tabs);
    else
        replaceGridWith(m_tabs);
    for (int i = 0; i < m_def.pages.size(); ++i) {
        const ResultPageDef &page = m_def.pages.at(i);
        GridView *pageView = i == 0 ? grid() : new GridView(m_tabs);
        QSqlQueryModel *records = i == 0 ? recordSet() : new QSqlQueryModel(this);
        // Unnamed grids are numbered from 1: DBGridEh1, DBGridEh2, and so on.
        pageView->setObjectName(page.gridName.isEmpty() ? QStringLiteral("DBGridEh%1").arg(i + 1) : page.gridName);
        pageView->setColumns(page.columns);
        pageView->setGridKey(page.gridKey);
        pageView->setSortMode(m_def.sortMode);
        pageView->setDescendingFirst(m_def.sortDescendingFirst);
        if (i > 0)
            pageView->setRecordSet(records);
        m_pageGrids << pageView;
        m_pageRecords << records;
        m_tabs->addTab(pageView, page.caption);
    }
    connect(m_tabs, &QTabWidget::currentChanged, this, &StatisticsWindow::showPage);
    // Makes the first page the record set the window works on straight away.
    showPage(0);
}

GridView *StatisticsWindow::pageGrid(int page) const
{
    // Without pages the list is empty, so page 0 falls back to the window's grid and any other
    // page gives null.
    return m_pageGrids.value(page, page == 0 ? grid() : nullptr);
}

void StatisticsWindow::showPage(int page)
{
    if (page < 0 || page >= m_pageGrids.size())
        return;
    const ResultPageDef &def = m_def.pages.at(page);
    // Navigation, print, export and counts switch to the page's grid and records. Before the first
    // query the buttons are turned off again after every switch, unless the description enables
    // them at start.
    useRecordSet(m_pageGrids.at(page), m_pageRecords.at(page), def.reports, def.exportTitle);
    if (!m_queried && !m_def.toolbarEnabledAtStart)
        SetToolbarEnabled(this, false);
}

// Only cross tables read names. The first column of the names query, in row order, gives one title
// per value column. A failed query is logged with its SQL and reported, and returns false with the
// list left empty.
bool StatisticsWindow::readPivotNames()
{
    m_pivotNames.clear();
    if (m_def.pivot.columnPrefix.isEmpty())
        return true;
    QSqlQuery q(dmData().ADOcnn());
    if (!q.exec(m_def.pivot.namesSql)) {
        qCWarning(lcStatistics).noquote() << q.lastError().text() << "in" << m_def.pivot.namesSql;
        ShowMess(kQueryFailed, MessError);
        return false;
    }
    while (q.next())
        m_pivotNames << q.value(0).toString();
    return true;
}

// Each value column copies the described template column, takes the field prefix plus a number
// counted from 1, and gets the name as its caption. For example, with columns A,B,C, an
// after-field of B and the names X,Y, the result is A,B,prefix1 (X),prefix2 (Y),C. With a
// before-field of B it is A,prefix1,prefix2,B,C. Only the first match counts, case is ignored, and
// with no match the value columns go at the end.
GridColumns StatisticsWindow::columnsWithPivot(const GridColumns &columns) const
{
    if (m_def.pivot.columnPrefix.isEmpty())
        return columns;
    GridColumns out;
    auto addValueColumns = [&] {
        for (int i = 0; i < m_pivotNames.size(); ++i) {
            GridColumn c = m_def.pivot.valueColumn;
            c.fieldName = m_def.pivot.columnPrefix + QString::number(i + 1);
            c.caption = m_pivotNames.at(i);
            out << c;
        }
    };
    bool placed = false;
    const bool after = !m_def.pivot.afterField.isEmpty();
    const QString &anchor = after ? m_def.pivot.afterField : m_def.pivot.beforeField;
    for (const GridColumn &c : columns) {
        const bool atAnchor = !placed && c.fieldName.compare(anchor, Qt::CaseInsensitive) == 0;
        if (atAnchor && !after) {
            addValueColumns();
            placed = true;
        }
        out << c;
        if (atAnchor && after) {
            addValueColumns();
            placed = true;
        }
    }
    if (!placed)
        addValueColumns();
    return out;
}

bool StatisticsWindow::runQueryStep(const StatisticsQuery &query)
{
    // Succeeds only if the transaction began, the step returned true and the commit worked. The
    // step's own error text is logged, or the guard's text when the step gave none.
    QSqlDatabase db = dmData().ADOcnn();
    db::TransactionGuard guard(db);
    QString error = guard.errorText();
    if (guard.isActive() && m_def.queryStep(db, query, &error) && guard.commit())
        return true;
    if (error.isEmpty())
        error = guard.errorText();
    qCWarning(lcStatistics).noquote() << "the query of" << m_def.className << "failed:" << error;
    ShowMess(kQueryFailed, MessError);
    return false;
}

StatisticsWindow::~StatisticsWindow() = default;

void StatisticsWindow::openWindow()
{
    // Date criteria start at today, and a from-date starts at the first day of the current month.
    // Month pickers also start at today. The tick boxes are left as they are.
    const QDate today = QDate::currentDate();
    for (const CriterionDef &c : std::as_const(m_def.criteria)) {
        if (auto *date = qobject_cast<QDateEdit *>(m_inputs.value(c.widgetName)))
            date->setDate(c.kind == CriterionDef::DateFrom ? QDate(today.year(), today.month(), 1) : today);
    }
    // A cross table's columns come from its description and the names of
    // its value columns, not from stored settings.
    const bool pivot = !m_def.pivot.columnPrefix.isEmpty();
    if (!m_def.gridKey.isEmpty() && !pivot)
        LoadGridConfig(grid(), m_def.gridKey);
    // If the names query fails, the grids keep their designed columns. Without pages the window's
    // grid is widened; with pages each page's grid is, page 0 being the window's own grid.
    if (pivot && readPivotNames()) {
        if (m_def.pages.isEmpty())
            grid()->setColumns(columnsWithPivot(m_def.columns));
        for (int i = 0; i < m_def.pages.size(); ++i)
            pageGrid(i)->setColumns(columnsWithPivot(m_def.pages.at(i).columns));
    }
    for (DetailGrid *detail : detailGrids())
        if (!detail->definition().gridKey.isEmpty())
            LoadGridConfig(detail->grid(), detail->definition().gridKey);
    applyDisplayFormats();
    // The buttons stay off until the first query unless described otherwise, and a description can
    // run the query at once.
    SetToolbarEnabled(this, m_def.toolbarEnabledAtStart);
    if (m_def.queryAtOpening)
        query();
}

void StatisticsWindow::appendCriteria(ClauseBuilder &clause) const
{
    for (const CriterionDef &c : m_def.criteria) {
        // Criteria marked toStep are left to addStepValues for the query step.
        if (c.toStep)
            continue;
        QWidget *input = m_inputs.value(c.widgetName);
        switch (c.kind) {
        case CriterionDef::DateFrom:
        case CriterionDef::DateTo: {
            const QCheckBox *tick = m_ticks.value(c.widgetName);
            if (!tick || !tick->isChecked())
                break;
            // The constructor made a QDateEdit for every date and month criterion, which is what
            // this cast relies on.
            const QDate d = static_cast<QDateEdit *>(input)->date();
            if (c.kind == CriterionDef::DateFrom)
                clause.addDateFrom(c.column, d);
            else
                clause.addDateTo(c.column, d);
            break;
        }
        case CriterionDef::Month: {
            const QCheckBox *tick = m_ticks.value(c.widgetName);
            if (!tick || !tick->isChecked())
                break;
            const QDate d = static_cast<QDateEdit *>(input)->date();
            // The first day becomes the lower bound on column, and the day before the next month's
            // first becomes the upper bound on untilColumn. A 30-day month therefore gives the 1st
            // to the 30th.
            const QDate first(d.year(), d.month(), 1);
            clause.addDateFrom(c.column, first);
            clause.addDateTo(c.untilColumn, first.addMonths(1).addDays(-1));
            break;
        }
        default: {
            const FieldInput *field = FieldInput::of(input);
            const QString v = field ? field->value().toString().trimmed() : QString();
            // A blank input adds nothing. Otherwise the value is added by the criterion's match
            // mode.
            if (!v.isEmpty())
                clause.addLike(c.column, c.match, v);
            break;
        }
        }
    }
}

BoundStatement StatisticsWindow::queryStatement() const
{
    BoundStatement s;
    // Same shape as the table statement: the described select, or a select of everything with an
    // always-true condition so that appended conditions follow a WHERE. Then come the area
    // condition with its binds, the criteria, and the order-by after a space.
    s.sql = m_def.selectSql.isEmpty() ? QStringLiteral("select * from ") + m_def.table + QStringLiteral(" Where (1=1) ")
                                      : m_def.selectSql;
    if (m_def.areaScoped) {
        const Session &session = Session::current();
        s.append(session.areaScopeClause(), session.areaScope().binds());
    }
    ClauseBuilder clause;
    appendCriteria(clause);
    clause.appendTo(s);
    s.append(QLatin1Char(' ') + m_def.orderBy);
    return s;
}

void StatisticsWindow::query()
{
    // The buttons are turned on and the window marked queried before anything can fail, so they
    // stay on after a failed query.
    SetToolbarEnabled(this, true);
    m_queried = true;
    if (!readPivotNames())
        return;
    const int page = m_tabs ? m_tabs->currentIndex() : 0;
    if (!m_def.pivot.columnPrefix.isEmpty()) {
        const GridColumns designed = m_def.pages.isEmpty() ? m_def.columns : m_def.pages.at(page).columns;
        grid()->setColumns(columnsWithPivot(designed));
        applyDisplayFormats();
    }
    // The step gets the criteria clause, the value column names, the current page index, and the
    // toStep values by widget name.
    StatisticsQuery q;
    ClauseBuilder clause;
    appendCriteria(clause);
    clause.appendTo(q.criteria);
    q.pivotNames = m_pivotNames;
    q.page = page;
    addStepValues(q.values);
    // Without a step, the detail grids are narrowed and the criteria statement is opened. With a
    // step, the page's own select (or the window's, without pages) is opened with its order-by and
    // no criteria. The chart is refreshed only after a successful open.
    if (!m_def.queryStep) {
        narrowDetails();
        if (openTable(queryStatement()))
            refreshChart(q);
        return;
    }
    if (!runQueryStep(q))
        return;
    BoundStatement result;
    const QString select = m_def.pages.isEmpty() ? m_def.selectSql : m_def.pages.at(page).selectSql;
    const QString orderBy = m_def.pages.isEmpty() ? m_def.orderBy : m_def.pages.at(page).orderBy;
    result.sql = select + QLatin1Char(' ') + orderBy;
    if (openTable(result))
        refreshChart(q);
}

// A toStep date goes in as a QDate only while its box is ticked; a text goes in trimmed and only
// when it is not empty. Anything else is left out of the map.
void StatisticsWindow::addStepValues(QVariantMap &values) const
{
    for (const CriterionDef &c : m_def.criteria) {
        if (!c.toStep)
            continue;
        QWidget *input = m_inputs.value(c.widgetName);
        if (auto *date = qobject_cast<QDateEdit *>(input)) {
            const QCheckBox *tick = m_ticks.value(c.widgetName);
            if (tick && tick->isChecked())
                values.insert(c.widgetName, date->date());
        } else if (const FieldInput *field = FieldInput::of(input)) {
            const QString v = field->value().toString().trimmed();
            if (!v.isEmpty())
                values.insert(c.widgetName, v);
        }
    }
}

void StatisticsWindow::refreshChart(const StatisticsQuery &query)
{
    if (!m_chart)
        return;
    ChartData data;
    // A described loader reads the chart data itself. If it fails, that is only logged and the
    // chart shows whatever the loader left in data.
    if (m_def.chart.load) {
        if (!m_def.chart.load(dmData().ADOcnn(), query, &data))
            qCWarning(lcStatistics) << "the chart of" << m_def.className << "could not be read";
    } else {
        const GridView *rows = grid();
        // Otherwise each row of the grid gives one category from categoryField, and each (field,
        // title) pair gives one series with one value per row; a value that is not a number counts
        // as 0.
        for (const auto &field : m_def.chart.seriesFields)
            data.series.append({field.second, {}});
        for (int r = 0; r < rows->rowCount(); ++r) {
            data.categories << rows->value(r, m_def.chart.categoryField).toString();
            for (int i = 0; i < m_def.chart.seriesFields.size(); ++i)
                data.series[i].values << rows->value(r, m_def.chart.seriesFields.at(i).first).toDouble();
        }
    }
    m_chart->setData(data);
}

bool StatisticsWindow::saveChart(const QString &file) const
{
    // False when the window has no chart.
    return m_chart && m_chart->savePng(file);
}

bool StatisticsWindow::printChart(QPagedPaintDevice *device) const
{
    // The printed title is the window title followed by the date range caption.
    return m_chart && m_chart->print(device, windowTitle() + QLatin1Char(' ') + dateRangeCaption());
}

void StatisticsWindow::chartMenu(int entry)
{
    if (!m_chart)
        return;
    // Entry 0 prints through a landscape preview whose pages printChart paints. Any other entry
    // asks for a PNG name, proposing the window title. Cancelling gives an empty name and saves
    // nothing.
    if (entry == 0) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageOrientation(QPageLayout::Landscape);
        QPrintPreviewDialog preview(&printer, this);
        preview.setWindowTitle(m_chart->title());
        connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { printChart(p); });
        preview.exec();
        return;
    }
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("图表另存为"),
                                                      windowTitle() + QStringLiteral(".png"),
                                                      QStringLiteral("PNG图片 (*.png)"));
    if (!file.isEmpty() && !saveChart(file))
        ShowMess(QStringLiteral("图表保存失败！"), MessError);
}

void StatisticsWindow::prepareSnapshot()
{
    // Runs the query first, so that the chart holds data before the picture is taken.
    if (m_chart)
        query();
}

bool StatisticsWindow::confirmTemplatePrint(int layout)
{
    // It never stops the print; it only warns. For example, a layout with 3 value columns and 5
    // names checks prefix4 and prefix5 in every row. The warning is shown once, at the first value
    // that is not zero.
    const int printed = m_def.pivot.templateColumns;
    if (printed <= 0 || m_pivotNames.size() <= printed)
        return true;
    // Only value columns the layout cannot print that hold money count.
    const GridView *rows = grid();
    for (int i = printed + 1; i <= m_pivotNames.size(); ++i) {
        const QString field = m_def.pivot.columnPrefix + QString::number(i);
        for (int r = 0; r < rows->rowCount(); ++r) {
            if (rows->value(r, field).toDouble() != 0) {
                ShowMess(m_def.pivot.templateWarning, MessInformation);
                return true;
            }
        }
    }
    return true;
}

void StatisticsWindow::narrowDetails()
{
    // The criteria are built again with the builder given "dtl". Only detail grids described as
    // following the criteria get this condition; the others keep their own.
    ClauseBuilder clause(QStringLiteral("dtl"));
    appendCriteria(clause);
    BoundStatement condition;
    clause.appendTo(condition);
    for (DetailGrid *detail : detailGrids())
        if (detail->definition().followsCriteria)
            detail->setCondition(condition);
}

void StatisticsWindow::showRecordCount()
{
    // Panel 3 shows the described caption followed by the row count.
    statusPanels()->setPanelText(3, m_def.countCaption + QString::number(recordCount()));
}

QString StatisticsWindow::dateRangeCaption() const
{
    QDate from, to;
    bool fromTicked = false, toTicked = false, haveFrom = false, haveTo = false;
    // Takes the first from-date and the first to-date that have both a date input and a tick box,
    // along with their ticked state. A bound not found stays an invalid, unticked date. Month
    // criteria are not used.
    for (const CriterionDef &c : m_def.criteria) {
        auto *date = qobject_cast<QDateEdit *>(m_inputs.value(c.widgetName));
        const QCheckBox *tick = m_ticks.value(c.widgetName);
        if (!date || !tick)
            continue;
        if (c.kind == CriterionDef::DateFrom && !haveFrom) {
            haveFrom = true;
            from = date->date();
            fromTicked = tick->isChecked();
        } else if (c.kind == CriterionDef::DateTo && !haveTo) {
            haveTo = true;
            to = date->date();
            toTicked = tick->isChecked();
        }
    }
    return TdmData::DateRangeCaption(from, fromTicked, to, toTicked);
}

ReportData StatisticsWindow::reportData() const
{
    // memDate carries the date range for the report's variables.
    ReportData data = RecordWindow::reportData();
    data.variables.insert(QStringLiteral("memDate"), dateRangeCaption());
    // A template's text object of that name receives the same text.
    data.objectTexts.insert(QStringLiteral("memDate"), dateRangeCaption());
    // The titles of the value columns, for templates that print them.
    for (int i = 0; i < m_pivotNames.size(); ++i)
        data.variables.insert(QStringLiteral("Csz%1").arg(i + 1), m_pivotNames.at(i));
    // The value columns the templates print are always there, titled or not.
    for (int i = int(m_pivotNames.size()); i < m_def.pivot.templateColumns; ++i)
        data.variables.insert(QStringLiteral("Csz%1").arg(i + 1), QString());
    // The page printed, for the title.
    if (m_tabs)
        data.variables.insert(QStringLiteral("sCaption"),
                              QLatin1Char('(') + m_tabs->tabText(m_tabs->currentIndex()).trimmed() + QLatin1Char(')'));
    return data;
}

bool StatisticsWindow::handleKey(QKeyEvent *event)
{
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    // Ctrl+Q clicks query while it is enabled and shows it pressed during the click. A missing or
    // disabled button leaves the key unused.
    if (event->key() == Qt::Key_Q && event->modifiers() == Qt::ControlModifier) {
        QToolButton *b = button(QStringLiteral("tbQuery"));
        if (!b || !b->isEnabled())
            return false;
        b->setDown(true);
        b->click();
        b->setDown(false);
        return true;
    }
    // A plain Esc, including on the keypad, goes to exit here instead of the base keys; every
    // other key goes to the base window.
    if (plain && event->key() == Qt::Key_Escape)
        return toolBar()->clickIfEnabled(QStringLiteral("tbExit"));
    return RecordWindow::handleKey(event);
}

// Switches the navigation, print and export buttons by name and skips any the window does not
// have. Query and exit are never touched.
void SetToolbarEnabled(QWidget *window, bool enabled)
{
    for (const char *name : {"tbFirst", "tbPrior", "tbNext", "tbLast", "tbPrint", "tbSet", "tbExpert"}) {
        if (auto *b = window->findChild<QToolButton *>(QString::fromLatin1(name)))
            b->setEnabled(enabled);
    }
}
