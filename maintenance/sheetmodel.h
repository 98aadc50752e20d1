#pragma once

#include "app/rules/workbook.h"

#include <QAbstractTableModel>

// A sheet read from a workbook as the record set of a read-only grid. The
// field names are "c0", "c1", ... (a sheet may repeat a column name or leave
// one empty); captionOf() gives the name the sheet shows.
class SheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setSheet(const sheets::Sheet *sheet);
    static QString fieldOf(int column) { return QStringLiteral("c%1").arg(column); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const sheets::Sheet *m_sheet = nullptr;
};
