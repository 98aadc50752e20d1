#pragma once

#include "app/grid/cellinput.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>

class GridView;

// Cell drawing of a grid beyond the display formats: dates holding the
// empty-date or open-end marker shown as empty cells (GridColumn::
// markerDatesEmpty), and rows whose flag column is set drawn in red on the
// button face (RecordWindowDef::flagRowsBy, out-of-use facilities).
//
// Cells are typed into with the inputs of the edit forms (CellInput): numbers
// held exactly, dates as days, and texts of a known table no wider than
// their column. A cell left as it was shown writes nothing,
// so no stored value is rounded by passing through it; text that is no value
// of the column is never written, and Tab or Enter keep such a cell open with
// the reason.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridCellDelegate(GridView *grid);

    // Fields whose marker dates (before 1901-08-14, after 3000-08-13) show as empty.
    void blankEmptyDates(const QStringList &fields);
    // Rows whose field holds a non-zero value are drawn as flagged.
    void flagRowsBy(const QString &field) { m_flagField = field; }
    // A column typed into through a drop-down of these values (an empty
    // entry first, so the cell can be cleared); other texts may be typed too.
    void setPickList(const QString &field, const QStringList &values);
    // A column whose cells carry a "…" button at their right edge; a click
    // on it runs action with the cell (a chooser, say), typed into or not.
    void setCellButton(const QString &field, const std::function<void(const QModelIndex &cell)> &action);
    // Where a cell's button is drawn, within the cell's rectangle.
    static QRect buttonRect(const QRect &cell);

    // Columns drawn on aqua: the designed ones, and the key columns of a
    // batch while it is edited. Replaces the earlier set.
    void tintFields(const QStringList &fields);
    static QColor tint();
    // How a cell is drawn: its text and colours.
    QStyleOptionViewItem styled(const QModelIndex &index) const;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The input a cell is typed into.
    CellInput inputOf(const QModelIndex &index) const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    QString fieldOf(const QModelIndex &index) const;
    // The table the record set stores the cell's field in; empty when it does not say.
    QString tableOf(const QModelIndex &index) const;
    bool rowFlagged(int row) const;

    GridView *m_grid;
    QSet<QString> m_dateFields;   // lower case
    QString m_flagField;
    QSet<QString> m_tinted;       // lower case
    QHash<QString, QStringList> m_pickLists;   // by field, lower case
    QHash<QString, std::function<void(const QModelIndex &)>> m_buttons;   // by field, lower case
};
