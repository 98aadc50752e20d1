#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariant>

class QSqlQuery;

// Rows a caller hands to a report as they are, e.g. the fee lines of the
// receipts being printed, read once for the printout instead of re-querying
// a window's detail grid per receipt. Fields are found by name without regard
// to letter case, as in every report data set.
class ReportTable : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ReportTable(const QStringList &fields = {}, QObject *parent = nullptr);

    // Values in the order of the fields; missing ones are null.
    void addRow(const QVariantList &values);
    // Values by field name; names that are not fields are ignored.
    void addRow(const QVariantMap &values);
    // Takes the fields and every row of an executed query.
    void readQuery(QSqlQuery &query);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
};
