#pragma once

#include "db/chunkedinsert.h"
#include "db/tabledef.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

namespace db {

// Inserts rows into one described table, many to a prepared statement with
// bound values (see ChunkedInsert): a row may reach the database only at a
// later insert() or at finish(). Columns are checked against the
// description, and each value is converted to its column's type (flags and
// counts as integers, dates as dates; an empty text becomes NULL for such
// columns).
class RowInserter {
public:
    RowInserter(QSqlDatabase db, const TableDef &table, const QStringList &columns);

    bool isValid() const { return m_valid; }
    QString errorText() const { return m_error; }

    // One value per column given to the constructor, in that order.
    bool insert(const QVariantList &values);
    // Sends the rows still held; the work is not done without it.
    bool finish();
    // The row (counted from 0 in the order inserted) that failed, when the
    // engine said which; else -1.
    int failedRow() const;
    // Rows that have reached the database so far.
    int rowsSent() const { return m_rows ? m_rows->rowsSent() : 0; }

    static QVariant convert(const QVariant &value, ColumnType type);

private:
    std::optional<ChunkedInsert> m_rows;
    QList<ColumnType> m_types;
    bool m_valid = false;
    QString m_error;
};

// Runs the writes of one table in one transaction through one RowInserter,
// and finishes it; nothing of the table stays when rows returns false or the commit fails.
bool insertRowsAtOnce(QSqlDatabase db, const QString &table, const QStringList &columns,
                      const std::function<bool(RowInserter &)> &rows, QString *error);

}  // namespace db
