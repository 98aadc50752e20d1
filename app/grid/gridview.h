#pragma once

#include "app/grid/gridcolumn.h"
#include "app/rules/gridsnapshot.h"

#include <QHash>
#include <QTableView>

#include <optional>

class GridFooter;
class GridModel;
class QSortFilterProxyModel;

// The read-only data grid of every list: whole-row selection over a record
// set, columns the user can move, resize and hide (stored per grid key in
// cfg_Grid), display formats, an optional footer row with fixed texts and
// sums, client-side sorting by title click, and the context menu
// "显示字段列表" / "保存当前设置".
//
// The record set is any model whose horizontal headers are field names (the
// window's QSqlQueryModel); the grid sorts it through a proxy, so row numbers
// of the grid are rows in the order shown, and records() hands exactly those
// rows to reports. Cells are drawn and typed into through a GridCellDelegate,
// the grid's own from the start.
class GridView : public QTableView {
    Q_OBJECT
public:
    // How a title click sorts: not at all; on any column; or on any column
    // except those whose field name contains "mem" (their marker still turns).
    enum class SortMode { None, AnyColumn, AnyButMemo };

    explicit GridView(QWidget *parent = nullptr);
    ~GridView() override;

    void setRecordSet(QAbstractItemModel *records);
    // The rows in the order shown, with field names as column headers.
    QAbstractItemModel *records() const;
    GridModel *gridModel() const { return m_model; }
    // Whether a record set is open (it has fields; it may have no rows).
    bool isOpen() const;

    void setColumns(const GridColumns &columns);
    // The columns in grid order (as the user arranged them), hidden ones included.
    GridColumns columns() const;
    // Logical column of a field, or -1.
    int columnOfField(const QString &fieldName) const;
    void setColumnVisible(int column, bool visible);
    void setColumnDisplayFormat(int column, const QString &format);

    int rowCount() const;
    int currentRow() const;
    // The row of the record set itself shown at a grid row (the grid may be sorted); -1 for none.
    int recordRow(int row) const;
    void setCurrentRow(int row);
    // Any field of the record set, shown in a column or not.
    QVariant value(int row, const QString &fieldName) const;
    QVariant currentValue(const QString &fieldName) const;
    // The first row whose field equals value, or -1.
    int findRow(const QString &fieldName, const QVariant &value) const;

    void setSortMode(SortMode mode) { m_sortMode = mode; }
    // A first click on a title sorts descending (then each click reverses).
    void setDescendingFirst(bool descending) { m_descendingFirst = descending; }
    SortMode sortMode() const { return m_sortMode; }
    std::optional<Qt::SortOrder> sortMarker(int column) const;
    // Back to the record set's own order, without markers.
    void clearSort();

    // Enables "保存当前设置" for this key.
    void setGridKey(const QString &key) { m_gridKey = key; }
    QString gridKey() const { return m_gridKey; }

    bool hasFooter() const;
    QString footerText(int column) const;

    GridSnapshot snapshot() const;

    // A cell being typed into: its value taken into the record set, or dropped.
    void commitEditing();
    void cancelEditing();
    bool isTyping() const { return state() == QAbstractItemView::EditingState; }

    // Cells of the columns that are not read-only are typed into (a key, F2
    // or a double click opens them), or none is.
    void setTypedInto(bool typed);
    // Down on the last row, or Insert, adds an empty row to a grid typed
    // into, whose record set takes rows at its end (a batch being entered);
    // an empty last row is not followed by another.
    void setAppendsRows(bool appends) { m_appendsRows = appends; }

signals:
    // The current row moved; -1 when there are no rows.
    void currentRowChanged(int row);

protected:
    void updateGeometries() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyColumnLayout();
    void onTitleClicked(int column);
    void resort(int recordColumn, Qt::SortOrder order);
    void onRowsReplaced();
    void refreshFooter();
    void saveSettings();
    int recordColumn(const QString &fieldName) const;
    bool appendRow();

    QSortFilterProxyModel *m_sorted;
    GridModel *m_model;
    GridFooter *m_footer;
    SortMode m_sortMode = SortMode::None;
    QHash<int, Qt::SortOrder> m_markers;
    QString m_gridKey;
    bool m_keepRow = false;
    bool m_inGeometry = false;
    bool m_appendsRows = false;
    bool m_descendingFirst = false;
};
