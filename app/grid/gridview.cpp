/*
 * A table view over a record set that adds sorting by title click, a footer strip, saved column
 * layouts and row appending. Records pass through a sort proxy that ignores letter case (m_sorted)
 * and then through GridModel, which maps them to the user's columns. Row numbers here are
 * therefore proxy rows, and recordRow maps them back to the record set. After a reset the stored
 * layout is applied again; when rows are replaced the footer is refreshed and the cursor goes to
 * the first row, and m_keepRow holds that back while a re-sort keeps the cursor on its record.
 */
#include "app/grid/gridview.h"

#include "app/grid/gridcelldelegate.h"
#include "app/grid/gridconfig.h"
#include "app/grid/gridfooter.h"
#include "app/grid/gridmodel.h"
#include "app/grid/tfrmdispfieldxz.h"
#include "app/rules/messages.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSortFilterProxyModel>

GridView::GridView(QWidget *parent)
    : QTableView(parent), m_sorted(new QSortFilterProxyModel(this)), m_model(new GridModel(this)),
      m_footer(new GridFooter(this))
{
    m_sorted->setSortCaseSensitivity(Qt::CaseInsensitive);
    // Sorting reads EditRole, the raw values, so numbers and dates sort by value and not by their
    // formatted text.
    m_sorted->setSortRole(Qt::EditRole);
    m_model->setSourceModel(m_sorted);
    setModel(m_model);
    setItemDelegate(new GridCellDelegate(this));

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells start read-only; setTypedInto turns typing on.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setAlternatingRowColors(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    m_footer->hide();

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &GridView::onTitleClicked);
    // Widths the user drags are written back to the column list without signals, so a later save
    // sees them, and the footer repaints to line up.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        m_model->noteWidth(logical, size);
        m_footer->update();
    });
    // Moving a column or scrolling sideways shifts the footer cells, so the footer repaints.
    connect(horizontalHeader(), &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &GridView::onRowsReplaced);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &GridView::onRowsReplaced);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &GridView::refreshFooter);
    // After a reset the stored widths and visibility are put on the header again, before the
    // cursor returns to the first row.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnLayout();
        onRowsReplaced();
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // While a re-sort moves rows, row changes are not reported; resort sets the row
                // afterwards.
                if (!m_keepRow)
                    emit currentRowChanged(current.isValid() ? current.row() : -1);
            });

    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *showFields = new QAction(QStringLiteral("显示字段列表"), this);
    showFields->setObjectName(QStringLiteral("N1"));
    connect(showFields, &QAction::triggered, this, [this] { ChooseColumns(this); });
    auto *save = new QAction(QStringLiteral("保存当前设置"), this);
    save->setObjectName(QStringLiteral("N2"));
    connect(save, &QAction::triggered, this, &GridView::saveSettings);
    addAction(showFields);
    addAction(save);
}

GridView::~GridView()
{
    // The proxy goes after this object; its last signals must not reach the grid.
    disconnect(m_model, nullptr, this, nullptr);
    m_model->setSourceModel(nullptr);
}

void GridView::setRecordSet(QAbstractItemModel *records)
{
    // Sorting is cleared before the new record set arrives, so it opens in its own order with no
    // title marked.
    clearSort();
    m_sorted->setSourceModel(records);
}

QAbstractItemModel *GridView::records() const
{
    return m_sorted;
}

bool GridView::isOpen() const
{
    // A record set with no columns counts as not open.
    return m_sorted->sourceModel() && m_sorted->columnCount() > 0;
}

void GridView::setColumns(const GridColumns &columns)
{
    // Sort markers are kept by column position, so a new column list makes them meaningless.
    m_markers.clear();
    horizontalHeader()->setSortIndicatorShown(false);
    m_model->setColumns(columns);
}

void GridView::applyColumnLayout()
{
    const GridColumns &cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i) {
        setColumnWidth(i, cols.at(i).width);
        setColumnHidden(i, !cols.at(i).visible);
    }
    refreshFooter();
    updateGeometries();
}

GridColumns GridView::columns() const
{
    GridColumns out;
    const QHeaderView *header = horizontalHeader();
    const GridColumns &cols = m_model->columns();
    // Columns come in the order the user dragged them into. A hidden column keeps its stored
    // width, since a hidden section reports a width of 0.
    for (int visual = 0; visual < cols.size(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0)
            continue;
        GridColumn c = cols.at(logical);
        c.visible = !header->isSectionHidden(logical);
        if (c.visible)
            c.width = header->sectionSize(logical);
        out << c;
    }
    return out;
}

int GridView::columnOfField(const QString &fieldName) const
{
    return m_model->columnOfField(fieldName);
}

void GridView::setColumnVisible(int column, bool visible)
{
    m_model->noteVisible(column, visible);
    setColumnHidden(column, !visible);
    // A column shown again with no width gets its stored one, so it does not come back zero-wide.
    if (visible && columnWidth(column) <= 0)
        setColumnWidth(column, m_model->columns().at(column).width);
    m_footer->update();
}

void GridView::setColumnDisplayFormat(int column, const QString &format)
{
    if (column < 0 || column >= m_model->columnCount())
        return;
    GridColumn c = m_model->columns().at(column);
    c.displayFormat = format;
    m_model->setColumn(column, c);
    refreshFooter();
}

int GridView::rowCount() const
{
    return m_model->rowCount();
}

int GridView::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void GridView::setTypedInto(bool typed)
{
    m_model->setEditable(typed);
    setEditTriggers(typed ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::AnyKeyPressed
                          : QAbstractItemView::NoEditTriggers);
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    // An empty grid counts as being at its end, so Down in it appends the first row.
    const bool atEnd = rowCount() == 0 || currentRow() == rowCount() - 1;
    // Only grids that append rows and are typed into do this, and only with no modifier and no
    // editor open.
    if (m_appendsRows && m_model->isEditable() && state() != QAbstractItemView::EditingState && plain
        && (event->key() == Qt::Key_Insert || (event->key() == Qt::Key_Down && atEnd))) {
        appendRow();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool GridView::appendRow()
{
    QAbstractItemModel *records = m_sorted->sourceModel();
    if (!records)
        return false;
    const int last = records->rowCount() - 1;
    // When the last record is blank in every column, the cursor moves to it and no second blank
    // row is added.
    if (last >= 0) {
        bool empty = true;
        for (int c = 0; c < records->columnCount() && empty; ++c)
            empty = records->index(last, c).data(Qt::EditRole).toString().isEmpty();
        if (empty) {
            setCurrentRow(int(m_sorted->mapFromSource(records->index(last, 0)).row()));
            return false;
        }
    }
    // The record is added at the end of the record set; its row in the grid depends on the proxy's
    // sort, so the cursor is placed through mapFromSource.
    if (!records->insertRows(last + 1, 1))
        return false;
    setCurrentRow(int(m_sorted->mapFromSource(records->index(last + 1, 0)).row()));
    return true;
}

int GridView::recordRow(int row) const
{
    if (row < 0 || row >= m_sorted->rowCount())
        return -1;
    return m_sorted->mapToSource(m_sorted->index(row, 0)).row();
}

void GridView::setCurrentRow(int row)
{
    // Clearing a current index reports -1 through the selection model, so -1 is emitted here only
    // when there was no current index.
    if (row < 0 || row >= rowCount() || m_model->columnCount() == 0) {
        const bool had = currentIndex().isValid();
        selectionModel()->clear();
        if (!had)
            emit currentRowChanged(-1);
        return;
    }
    // The current column is kept; with none, or a hidden one, the leftmost visible column is used,
    // or column 0 when every column is hidden.
    int column = currentIndex().isValid() ? currentIndex().column() : -1;
    if (column < 0 || isColumnHidden(column)) {
        column = 0;
        for (int visual = 0; visual < m_model->columnCount(); ++visual) {
            const int logical = horizontalHeader()->logicalIndex(visual);
            if (!isColumnHidden(logical)) {
                column = logical;
                break;
            }
        }
    }
    const QModelIndex target = m_model->index(row, column);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(target);
}

int GridView::recordColumn(const QString &fieldName) const
{
    return m_model->sourceColumnOf(fieldName);
}

QVariant GridView::value(int row, const QString &fieldName) const
{
    const int c = recordColumn(fieldName);
    if (c < 0 || row < 0 || row >= m_sorted->rowCount())
        return QVariant();
    return m_sorted->data(m_sorted->index(row, c), Qt::EditRole);
}

QVariant GridView::currentValue(const QString &fieldName) const
{
    return value(currentRow(), fieldName);
}

int GridView::findRow(const QString &fieldName, const QVariant &value) const
{
    const int c = recordColumn(fieldName);
    if (c < 0)
        return -1;
    const int rows = m_sorted->rowCount();
    for (int r = 0; r < rows; ++r) {
        const QVariant v = m_sorted->data(m_sorted->index(r, c), Qt::EditRole);
        // Two numbers compare by value, so 5 matches 5.0; otherwise the texts must be equal,
        // letter case included. The row returned is a proxy row.
        if (GridModel::isNumeric(v) && GridModel::isNumeric(value) ? v.toDouble() == value.toDouble()
                                                                   : v.toString() == value.toString())
            return r;
    }
    return -1;
}

std::optional<Qt::SortOrder> GridView::sortMarker(int column) const
{
    const auto it = m_markers.constFind(column);
    if (it == m_markers.constEnd())
        return std::nullopt;
    return it.value();
}

void GridView::clearSort()
{
    m_markers.clear();
    horizontalHeader()->setSortIndicatorShown(false);
    if (m_sorted->sortColumn() >= 0)
        resort(-1, Qt::AscendingOrder);
}

void GridView::resort(int recordColumn, Qt::SortOrder order)
{
    // The cursor stays on the same record.
    const int row = currentRow();
    // The current record is held as a persistent index of the record set, which survives the sort,
    // and the cursor is put back on that record's new row.
    QPersistentModelIndex current;
    if (row >= 0 && m_sorted->sourceModel())
        current = m_sorted->mapToSource(m_sorted->index(row, 0));
    m_keepRow = true;
    // m_keepRow keeps the row moves of the sort from sending the cursor to the first row or
    // reporting rows passed through on the way.
    m_sorted->sort(recordColumn, order);
    m_keepRow = false;
    if (rowCount() > 0)
        setCurrentRow(current.isValid() ? m_sorted->mapFromSource(current).row() : 0);
}

void GridView::onTitleClicked(int column)
{
    if (m_sortMode == SortMode::None || !isOpen() || column < 0 || column >= m_model->columnCount()) {
        horizontalHeader()->setSortIndicatorShown(false);
        return;
    }
    const auto marker = sortMarker(column);
    const Qt::SortOrder first = m_descendingFirst ? Qt::DescendingOrder : Qt::AscendingOrder;
    // A title first sorts in the grid's first direction and each further click flips it: with
    // ascending first, clicks give ascending, descending, ascending.
    const Qt::SortOrder order = !marker ? first : *marker == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    // Each clicked column keeps its own marker, so coming back to a column flips its last
    // direction instead of starting over.
    m_markers.insert(column, order);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, order);

    const QString field = m_model->columns().at(column).fieldName;
    // In AnyButMemo mode a field whose name contains "mem" gets the title marker but is not
    // sorted; a field missing from the record set is treated the same way below.
    if (m_sortMode == SortMode::AnyButMemo && field.contains(QLatin1String("mem"), Qt::CaseInsensitive))
        return;
    const int recordCol = recordColumn(field);
    if (recordCol < 0)
        return;

    resort(recordCol, order);
}

void GridView::onRowsReplaced()
{
    refreshFooter();
    // A re-sort moves rows without replacing them, so resort places the cursor itself.
    if (m_keepRow)
        return;
    // A reopened record set starts on its first row.
    if (rowCount() > 0)
        setCurrentRow(0);
    else
        emit currentRowChanged(-1);
}

void GridView::refreshFooter()
{
    m_footer->update();
}

bool GridView::hasFooter() const
{
    for (const GridColumn &c : m_model->columns())
        if (c.footerType == GridColumn::FooterText || c.footerType == GridColumn::FooterSum)
            return true;
    return false;
}

QString GridView::footerText(int column) const
{
    return m_model->footerText(column);
}

GridSnapshot GridView::snapshot() const
{
    GridSnapshot snap;
    QList<int> logicals;
    const QHeaderView *header = horizontalHeader();
    for (const GridColumn &c : columns()) {
        GridSnapshotColumn s;
        s.fieldName = c.fieldName;
        s.caption = c.caption;
        s.width = c.width;
        s.visible = c.visible;
        // ByType is written as 0, the left code, and a sum footer drops its fixed text.
        s.alignment = c.alignment == GridColumn::ByType ? 0 : c.alignment;
        s.displayFormat = c.displayFormat;
        s.footerType = c.footerType;
        s.footerText = c.footerType == GridColumn::FooterSum ? QString() : c.footerText;
        snap.columns << s;
    }
    for (int visual = 0; visual < m_model->columnCount(); ++visual)
        logicals << header->logicalIndex(visual);
    const int rows = rowCount();
    for (int r = 0; r < rows; ++r) {
        QList<QVariant> row;
        row.reserve(logicals.size());
        for (int logical : std::as_const(logicals))
            row << m_model->rawValue(r, logical);
        snap.rows << row;
    }
    return snap;
}

void GridView::commitEditing()
{
    if (state() != EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        // The editor is committed before it closes, so the typed value reaches the record set;
        // cancelEditing closes without committing.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void GridView::cancelEditing()
{
    if (state() != EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void GridView::saveSettings()
{
    if (m_gridKey.isEmpty())
        return;
    if (ShowMess(QStringLiteral("真的要保存当前网格设置吗？"), MessQuestion) == AnswerYes)
        SaveGridConfig(this, m_gridKey);
}

void GridView::updateGeometries()
{
    // The guard stops re-entry, since changing the viewport margins and scroll bar below can lead
    // back here.
    if (m_inGeometry)
        return;
    m_inGeometry = true;
    QTableView::updateGeometries();
    // The footer takes a strip under the rows, above the horizontal scroll bar.
    const int footerHeight = hasFooter() ? m_footer->rowHeight() : 0;
    const QMargins m = viewportMargins();
    // The bottom margin makes room for the footer and goes back to 0 when no column has a footer.
    if (m.bottom() != footerHeight)
        setViewportMargins(m.left(), m.top(), m.right(), footerHeight);
    if (footerHeight > 0) {
        const QRect vg = viewport()->geometry();
        m_footer->setGeometry(vg.left(), vg.bottom() + 1, vg.width(), footerHeight);
        m_footer->show();
        m_footer->raise();
        QScrollBar *bar = verticalScrollBar();
        // The scroll range is worked out again for the viewport made shorter by the footer, so the
        // last row can still be scrolled fully into view.
        bar->setPageStep(viewport()->height());
        bar->setRange(0, qMax(0, verticalHeader()->length() - viewport()->height()));
    } else {
        m_footer->hide();
    }
    m_inGeometry = false;
}
