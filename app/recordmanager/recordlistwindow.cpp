/*
 * Runs a list window over one table. The toolbar holds record, navigation, report, detail, exit
 * and extra buttons; a filter bar sits above the grid, and a value list panel can sit to its left.
 * listStatement joins the table statement, the filter bar's conditions, the description's
 * condition, the chosen value-list row and the ordering. RefreshList passes that statement to
 * openTable. openWindow runs on the first show and loads the grid configuration, display formats,
 * value list and rows in that order. New, edit and delete either call the description's hook or
 * open an edit window that is created for the one use and deleted afterwards.
 */
#include "app/recordmanager/recordlistwindow.h"

#include "access/rules/session.h"
#include "app/datamodule.h"
#include "app/formplacement.h"
#include "app/grid/gridconfig.h"
#include "app/grid/gridview.h"
#include "app/rules/messages.h"
#include "app/rules/valuelistquery.h"
#include "app/recordmanager/batchediting.h"
#include "app/recordmanager/filterbar.h"
#include "app/recordmanager/gridsidepanel.h"
#include "app/recordmanager/recordeditwindow.h"
#include "app/recordmanager/valuelistpanel.h"
#include "app/recordmanager/windowtoolbar.h"
#include "db/dialect.h"

#include <QKeyEvent>
#include <QSqlQuery>
#include <QToolButton>

const QString RecordListWindow::kEmptyTable = QStringLiteral("此表为空，没有记录需要修改！");

RecordListWindow::RecordListWindow(const ListWindowDef &definition, QWidget *parent)
    : RecordWindow(definition, parent), m_def(definition), m_filter(new FilterBar(definition.filters, this))
{
    WindowToolBar *bar = toolBar();
    addRecordButtons([this] { newRecord(); }, [this] { editRecord(); }, [this] { deleteRecord(); });
    bar->addSeparator();
    addNavigationButtons();
    bar->addSeparator();
    // The export button is added only when the description has an export title; an empty name
    // makes addReportButtons leave it out.
    addReportButtons(QStringLiteral("tbset"), m_def.exportTitle.isEmpty() ? QString() : QStringLiteral("tbExport"));
    bar->addSeparator();
    addDetailButtons();
    addExitButton();
    addExtraButtons();

    addAboveGrid(m_filter);
    connect(m_filter, &FilterBar::refreshRequested, this, &RecordListWindow::RefreshList);
    // Only windows with batch editing register the filter bar with it.
    if (BatchEditing *editing = batchEditing())
        editing->holdWhileEditing(m_filter);
    if (!m_def.valueList.isEmpty())
        addValueList();
}

RecordListWindow::~RecordListWindow() = default;

void RecordListWindow::addValueList()
{
    QStringList kinds;
    for (const ValueListDef::Kind &kind : std::as_const(m_def.valueList.kinds))
        kinds << kind.caption;
    m_values = new ValueListPanel(kinds, this);
    // The panel sits left of the main grid at the width the description gives.
    GridSidePanel::placeLeft(this, grid(), m_values, m_def.valueList.width);
    // The toggle is made only when named. It starts checked because the panel starts visible, and
    // toggling it shows or hides the panel.
    if (!m_def.valueList.toggleName.isEmpty()) {
        auto *toggle = new QToolButton(this);
        toggle->setObjectName(m_def.valueList.toggleName);
        toggle->setText(QStringLiteral("列表"));
        toggle->setCheckable(true);
        toggle->setChecked(true);
        m_filter->addInFront(toggle);
        connect(toggle, &QToolButton::toggled, m_values, &QWidget::setVisible);
    }
    // A new kind or the refresh button rebuilds the value list; clicking a row re-reads the main
    // list with that row's condition.
    connect(m_values, &ValueListPanel::kindChanged, this, &RecordListWindow::FillValueList);
    connect(m_values, &ValueListPanel::refreshClicked, this, &RecordListWindow::FillValueList);
    connect(m_values, &ValueListPanel::rowClicked, this, &RecordListWindow::RefreshList);
}

QString RecordListWindow::valueListColumn() const
{
    const QList<ValueListDef::Kind> &kinds = m_def.valueList.kinds;
    // A kind index out of range falls back to the first kind; with no panel or no kinds the column
    // is empty.
    return m_values && !kinds.isEmpty() ? kinds.value(m_values->kind(), kinds.first()).column : QString();
}

void RecordListWindow::FillValueList()
{
    fillValues(false);
}

void RecordListWindow::fillValues(bool opening)
{
    if (!m_values)
        return;
    // An index out of range gives a default Kind, whose empty fixedRows send it down the query
    // path.
    const ValueListDef::Kind kind = m_def.valueList.kinds.value(m_values->kind());
    // Kinds with fixed rows show those rows' captions without querying the database.
    if (!kind.fixedRows.isEmpty()) {
        QStringList captions;
        for (const auto &row : kind.fixedRows)
            captions << row.first;
        m_values->fill(captions, kind.caption, [this] { RefreshList(); });
        return;
    }
    // The rows the list itself may show, with the operator's area condition.
    const BoundStatement s = opening && kind.areasAtOpening
                                 ? Session::current().areaScope().areaNames()
                                 : ValueListQuery::build(tableStatement(), valueListColumn());
    // If the query fails, values stays empty and the panel is filled with no rows.
    QSqlQuery query = dmData().Query();
    QStringList values;
    if (dmData().OpenQuery(query, s.sql, s.binds)) {
        while (query.next())
            values << query.value(0).toString();
    }
    m_values->fill(values, m_def.valueList.kinds.value(m_values->kind()).caption, [this] { RefreshList(); });
}

void RecordListWindow::openWindow()
{
    // A saved grid layout is loaded only when the description names a grid key.
    if (!m_def.gridKey.isEmpty())
        LoadGridConfig(grid(), m_def.gridKey);
    applyDisplayFormats();
    // opening is true only here, so areasAtOpening affects just the first fill.
    fillValues(true);
    RefreshList();
}

// Clause order: table statement (with the area condition when area-scoped), filter bar, the
// description's condition, the value-list condition, then orderBy. The value-list condition for a
// query-based kind uses COALESCE(column,'') with the dialect's case-insensitive compare, so
// choosing an empty value also matches rows where the column is null.
BoundStatement RecordListWindow::listStatement() const
{
    BoundStatement s = tableStatement();
    ClauseBuilder filter;
    m_filter->appendCondition(filter);
    filter.appendTo(s);
    s.append(m_def.listCondition.sql, m_def.listCondition.binds);
    if (m_values) {
        const ValueListDef::Kind kind = m_def.valueList.kinds.value(m_values->kind());
        const std::optional<QString> chosen = m_values->selectedValue();
        // For a fixed-rows kind the bound value of the row whose caption matches is compared; a
        // chosen caption that matches no row adds no condition.
        if (chosen && !kind.fixedRows.isEmpty()) {
            for (const auto &row : kind.fixedRows)
                if (row.first == *chosen)
                    s.append(QStringLiteral(" and ") + kind.column + QStringLiteral(" = :listValue "),
                             {{QStringLiteral(":listValue"), row.second}});
        } else if (chosen)
            s.append(QStringLiteral(" and COALESCE(") + valueListColumn() + QStringLiteral(",'') = :listValue")
                         + db::Dialect::of(dmData().ADOcnn()).nocase() + QLatin1Char(' '),
                     {{QStringLiteral(":listValue"), *chosen}});
    }
    // The ordering comes last, after a space, so it follows every condition.
    s.append(QLatin1Char(' ') + m_def.orderBy);
    return s;
}

void RecordListWindow::RefreshList()
{
    openTable(listStatement());
}

RecordEditWindow *RecordListWindow::createEditWindow()
{
    // The description's factory wins. Without one, a description with no edit fields opens no
    // window.
    if (m_def.makeEditWindow)
        return m_def.makeEditWindow(m_def.editor, this);
    if (m_def.editor.fields.isEmpty())
        return nullptr;
    return new RecordEditWindow(m_def.editor, this);
}

void RecordListWindow::runEditWindow(int mode)
{
    RecordEditWindow *editor = createEditWindow();
    if (!editor)
        return;
    // The editor is placed as a dialog and deleted as soon as OpenInMode returns.
    DispFormPos(editor, FormPlacement::Dialog);
    editor->OpenInMode(mode);
    delete editor;
}

QList<QWidget *> RecordListWindow::snapshotCompanions()
{
    // The edit window is put in new mode with its fields loaded, as it would look for a new row.
    RecordEditWindow *editor = createEditWindow();
    if (!editor)
        return {};
    editor->ApplyMode(RecordEditWindow::NewMode);
    editor->LoadFields(false);
    return {editor};
}

void RecordListWindow::newRecord()
{
    if (m_def.onNew) {
        m_def.onNew(*this);
        return;
    }
    runEditWindow(RecordEditWindow::NewMode);
}

void RecordListWindow::editRecord()
{
    if (m_def.onEdit) {
        m_def.onEdit(*this);
        return;
    }
    if (!hasRows()) {
        ShowMess(kEmptyTable, MessError);
        return;
    }
    runEditWindow(RecordEditWindow::EditMode);
}

bool RecordListWindow::confirmDelete()
{
    return askDelete(m_def.deleteQuestion);
}

void RecordListWindow::deleteRecord()
{
    if (m_def.onDelete) {
        m_def.onDelete(*this);
        return;
    }
    // Nothing happens on an empty list or when the question is declined. The list is re-read only
    // when deleteCurrentRow returns true, which includes a row that was already gone.
    if (!hasRows() || !confirmDelete())
        return;
    if (deleteCurrentRow())
        reopenTable();
}

bool RecordListWindow::handleKey(QKeyEvent *event)
{
    // A record key is answered with the result of its button click, even a false one; any other
    // key goes on to the base window's navigation and Enter handling.
    if (const std::optional<bool> pressed = pressRecordKey(event))
        return *pressed;
    return RecordWindow::handleKey(event);
}
