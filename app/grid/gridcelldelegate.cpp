#include "app/grid/gridcelldelegate.h"

#include "app/grid/gridmodel.h"
#include "app/grid/gridview.h"
#include "estate/rules/emptydate.h"

#include <QApplication>
#include <QComboBox>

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

void GridCellDelegate::setPickList(const QString &field, const QStringList &values)
{
    m_pickLists.insert(field.toLower(), values);
}

QWidget *GridCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const auto pick = m_pickLists.constFind(fieldOf(index));
    if (pick == m_pickLists.cend())
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("cbbPickList"));
    combo->setEditable(true);
    combo->addItem(QString());
    combo->addItems(*pick);
    return combo;
}

void GridCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->setCurrentText(index.data(Qt::EditRole).toString());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void GridCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        model->setData(index, combo->currentText(), Qt::EditRole);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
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
