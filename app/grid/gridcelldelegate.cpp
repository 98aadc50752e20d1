#include "app/grid/gridcelldelegate.h"

#include "app/grid/gridmodel.h"
#include "app/grid/gridview.h"
#include "estate/rules/emptydate.h"

#include <QApplication>

GridCellDelegate::GridCellDelegate(GridView *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void GridCellDelegate::blankEmptyDates(const QStringList &fields)
{
    for (const QString &f : fields)
        m_dateFields.insert(f.toLower());
}

void GridCellDelegate::tintFields(const QStringList &fields)
{
    m_tinted.clear();
    for (const QString &f : fields)
        m_tinted.insert(f.toLower());
    m_grid->viewport()->update();
}

QColor GridCellDelegate::tint()
{
    return QColor(0x00, 0xff, 0xff);
}

QStyleOptionViewItem GridCellDelegate::styled(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    initStyleOption(&option, index);
    return option;
}

QString GridCellDelegate::fieldOf(const QModelIndex &index) const
{
    const GridColumns &columns = m_grid->gridModel()->columns();
    return index.column() >= 0 && index.column() < columns.size() ? columns.at(index.column()).fieldName.toLower()
                                                                  : QString();
}

bool GridCellDelegate::rowFlagged(int row) const
{
    return !m_flagField.isEmpty() && m_grid->value(row, m_flagField).toInt() != 0;
}

void GridCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant raw = index.data(GridModel::RawValueRole);
    if (m_dateFields.contains(fieldOf(index)) && !raw.isNull()
        && (estate::EmptyDate::isNone(raw) || estate::EmptyDate::isOpenEnd(raw)))
        option->text.clear();
    if (m_tinted.contains(fieldOf(index)))
        option->backgroundBrush = tint();
    if (rowFlagged(index.row())) {
        option->palette.setColor(QPalette::Text, Qt::red);
        option->palette.setColor(QPalette::HighlightedText, Qt::red);
        option->backgroundBrush = QApplication::palette().button();
    }
}
