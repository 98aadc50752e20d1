#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace db {

// Rows of one table inserted many to a statement. On a server each
// statement is a round trip, and on SQLite each costs a pass through the
// driver: a thousand rows one by one pay that a thousand times. Rows are
// held until a chunk is full, or until finish(). Chunks come in a few
// sizes only (powers of two), so that their statements are prepared once
// per connection and kept.
class ChunkedInsert {
public:
    // table and columns are names the caller has checked; with returnIds the
    // rows' new F_IDs are read back.
    ChunkedInsert(QSqlDatabase db, const QString &table, const QStringList &columns, bool returnIds = false);

    // One value per column. False when a chunk sent for it failed.
    bool add(QVariantList values);
    // Sends the rows still held.
    bool finish();

    // The new F_IDs of the rows sent, in the order they were added.
    const QVariantList &ids() const { return m_ids; }
    QString errorText() const { return m_error; }
    // The row (in the order added) whose statement failed, or -1 when the
    // statement carried several rows and the engine did not say which.
    int failedRow() const { return m_failedRow; }
    int rowsSent() const { return m_sent; }
    // The most rows one statement carries.
    int largestChunk() const { return m_largest; }

private:
    bool send(int rows);
    QString statementText(int rows) const;
    // After a statement of several rows failed: which of them the engine refuses.
    void findFailedRow(int rows, const QSqlError &error);

    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    bool m_returnIds;
    int m_largest = 1;
    int m_sent = 0;   // rows sent so far
    QList<QVariantList> m_held;
    QVariantList m_ids;
    QString m_error;
    int m_failedRow = -1;
};

}  // namespace db
