/*
 * Holds report rows as a read-only table model: a fixed list of field names and rows of variants
 * padded to that width. Rows come from addRow() one at a time or from readQuery() all at once, and
 * the model signals the matching insert or reset.
 */
#include "app/report/reporttable.h"

#include <QSqlQuery>
#include <QSqlRecord>

ReportTable::ReportTable(const QStringList &fields, QObject *parent)
    : QAbstractTableModel(parent), m_fields(fields)
{
}

void ReportTable::addRow(const QVariantList &values)
{
    // Each row is exactly as wide as the fields. Example: with 3 fields, 5 values keep the first
    // 3, and 1 value gets two null values added.
    QVariantList row = values.mid(0, m_fields.size());
    while (row.size() < m_fields.size())
        row.append(QVariant());
    const int at = int(m_rows.size());
    beginInsertRows(QModelIndex(), at, at);
    m_rows.append(row);
    endInsertRows();
}

void ReportTable::addRow(const QVariantMap &values)
{
    QVariantList row;
    for (const QString &field : std::as_const(m_fields)) {
        QVariant value;
        // Every key is compared without regard to case, so if several keys match one field, the
        // last one in map order wins.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (it.key().compare(field, Qt::CaseInsensitive) == 0)
                value = it.value();
        }
        row.append(value);
    }
    addRow(row);
}

void ReportTable::readQuery(QSqlQuery &query)
{
    // readQuery() replaces the field list as well as the rows, so this is a full reset rather than
    // an insert.
    beginResetModel();
    m_fields.clear();
    m_rows.clear();
    const QSqlRecord record = query.record();
    for (int c = 0; c < record.count(); ++c)
        m_fields << record.fieldName(c);
    while (query.next()) {
        QVariantList row;
        for (int c = 0; c < record.count(); ++c)
            row.append(query.value(c));
        m_rows.append(row);
    }
    endResetModel();
}

int ReportTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ReportTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant ReportTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // value() turns an out-of-range row or column into a null QVariant instead of failing.
    return m_rows.value(index.row()).value(index.column());
}

QVariant ReportTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_fields.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
