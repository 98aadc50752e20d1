#pragma once

#include "app/rules/pendingbatch.h"

#include <QAbstractTableModel>
#include <QSet>

#include <functional>

// A pending batch as the record set of a grid: one column per field (the
// field names are the horizontal headers, as the grid expects, and the
// batch's table their GridModel::TableRole), every value
// editable unless the grid's column says otherwise. A change typed into the
// grid goes through the batch, so its field rules run, and the whole row is
// shown again since a rule may have changed other columns.
class PendingBatchModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PendingBatchModel(PendingBatch *batch, QObject *parent = nullptr);

    PendingBatch *batch() const { return m_batch; }

    // Shows the batch's rows again after it was loaded, written or discarded.
    void reload();
    // Shows the values again after the batch's rows were changed directly
    // (same rows, other values); the views keep their current row.
    void refreshValues();
    // Changes made through the model, so that views follow.
    bool setValue(int row, const QString &column, const QVariant &value);
    int appendRow(const QVariantMap &values);
    void removeRow(int row);

    // Cells that refuse typing: every cell of these columns (names in any
    // letter case), and every cell of a row the predicate calls locked.
    void setReadOnlyColumns(const QStringList &columns);
    void setRowLock(const std::function<bool(int row)> &locked) { m_rowLocked = locked; }
    bool isRowLocked(int row) const { return m_rowLocked && m_rowLocked(row); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Empty rows, at the end only: a grid's new rows.
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

private:
    PendingBatch *m_batch;
    QSet<QString> m_readOnly;   // lower case
    std::function<bool(int row)> m_rowLocked;
};
