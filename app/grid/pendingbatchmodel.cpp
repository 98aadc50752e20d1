/*
 * Wraps a PendingBatch as a flat table model for a grid. Every read and write goes through the
 * batch, and the model sends reset, insert, remove or dataChanged signals around each batch change
 * so attached views follow. A lower-cased set of read-only column names and an optional row-lock
 * predicate decide the flags. setData refuses any cell that flags() does not mark editable, so
 * locked rows and read-only columns hold even when an editor is open.
 */
#include "app/grid/pendingbatchmodel.h"

#include "app/grid/gridmodel.h"

PendingBatchModel::PendingBatchModel(PendingBatch *batch, QObject *parent)
    : QAbstractTableModel(parent), m_batch(batch)
{
}

void PendingBatchModel::reload()
{
    // An empty reset pair is enough because the data lives in the batch; views ask for counts and
    // values again afterwards.
    beginResetModel();
    endResetModel();
}

void PendingBatchModel::refreshValues()
{
    // With no rows or no columns there is no valid corner index, so nothing is announced.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

bool PendingBatchModel::setValue(int row, const QString &column, const QVariant &value)
{
    // Only a change the batch accepts is signalled. The whole row is announced, since the batch's
    // field rules may have changed other columns of it.
    if (!m_batch->setValue(row, column, value))
        return false;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return true;
}

int PendingBatchModel::appendRow(const QVariantMap &values)
{
    // The count is taken before appending, so it is the index of the new last row: a batch of 3
    // rows gives row 3. beginInsertRows must come before the batch changes.
    const int row = m_batch->rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_batch->appendRow(values);
    endInsertRows();
    return row;
}

bool PendingBatchModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // Only appending at the end is accepted: on a 5-row batch only row 5 works. Any other
    // position, a child parent or a count below 1 returns false and changes nothing.
    if (parent.isValid() || row != rowCount() || count < 1)
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i)
        m_batch->appendRow({});
    endInsertRows();
    return true;
}

void PendingBatchModel::removeRow(int row)
{
    // An out-of-range row is ignored without any remove signals.
    if (row < 0 || row >= m_batch->rowCount())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_batch->removeRow(row);
    endRemoveRows();
}

int PendingBatchModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_batch->rowCount();
}

int PendingBatchModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_batch->columns().size());
}

QVariant PendingBatchModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    // Values are looked up by field name, taken from the batch's column list at the index's
    // column.
    return m_batch->value(index.row(), m_batch->columns().at(index.column()));
}

QVariant PendingBatchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal sections within the column list get field names; vertical headers fall back
    // to the base class.
    if (orientation == Qt::Horizontal && section >= 0 && section < m_batch->columns().size()) {
        if (role == Qt::DisplayRole)
            return m_batch->columns().at(section);
        // The table name is returned only when the batch has one; otherwise the base class
        // answers.
        if (role == GridModel::TableRole && !m_batch->table().isEmpty())
            return m_batch->table();
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

void PendingBatchModel::setReadOnlyColumns(const QStringList &columns)
{
    // Names are stored lower-cased so matching ignores letter case. All cells are then announced
    // as changed so that views read the flags again.
    m_readOnly.clear();
    for (const QString &c : columns)
        m_readOnly.insert(c.toLower());
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

Qt::ItemFlags PendingBatchModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags shown = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A column outside the list gives an empty name here rather than failing.
    if (m_readOnly.contains(m_batch->columns().value(index.column()).toLower()) || isRowLocked(index.row()))
        return shown;
    return shown | Qt::ItemIsEditable;
}

bool PendingBatchModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Flags are checked again so that a read-only or locked cell refuses a value even if an editor
    // reached it.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    return setValue(index.row(), m_batch->columns().at(index.column()), value);
}
