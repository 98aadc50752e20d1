#pragma once

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Small helpers the cases share to run both sides on the same database state.
namespace benchsupport {

inline double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The largest F_ID of a table (0 when empty); -1 when the query failed.
qint64 largestId(QSqlDatabase db, const QString &table, QString *error);

// Removes the rows a run added (F_ID above before) and lets the engine tidy
// up after them, so that the next run meets the table as the first one did.
bool removeRowsAfter(QSqlDatabase db, const QString &table, qint64 before, QString *error);

// Fresh statistics for the planner (PostgreSQL); nothing to do on SQLite.
void settle(QSqlDatabase db, const QString &table);

// The rows a run added, one text per row in the order of orderBy, for
// comparing what the two sides wrote. Numbers are compared to nine
// significant digits, dates as days, NULL as empty.
QStringList rowsAfter(QSqlDatabase db, const QString &table, const QStringList &columns, qint64 before,
                      const QString &orderBy, QString *error);

// The bare side's write: one prepared insert of the columns, executed for
// each row of values in their order, inside the caller's transaction.
bool insertRows(QSqlDatabase db, const QString &table, const QStringList &columns, const QList<QVariantList> &rows,
                QString *error);

}  // namespace benchsupport
