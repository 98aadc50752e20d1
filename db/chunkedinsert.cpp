#include "db/chunkedinsert.h"

#include "db/conflict.h"
#include "db/preparedstatements.h"

#include <QSqlDriver>
#include <QSqlError>

#include <algorithm>

namespace db {

namespace {

// Far below what either engine allows for the values of one statement
// (SQLite 32766, PostgreSQL 65535), and large enough that a chunk's round
// trip is shared by a hundred rows or more.
constexpr int kMostRows = 256;
constexpr int kMostValues = 8192;

}  // namespace

ChunkedInsert::ChunkedInsert(QSqlDatabase db, const QString &table, const QStringList &columns, bool returnIds)
    : m_db(db), m_table(table), m_columns(columns), m_returnIds(returnIds)
{
    // A row of defaults alone has no values list to repeat.
    if (!columns.isEmpty())
        while (m_largest * 2 <= kMostRows && m_largest * 2 * columns.size() <= kMostValues)
            m_largest *= 2;
}

bool ChunkedInsert::add(QVariantList values)
{
    values.resize(m_columns.size());
    m_held.append(std::move(values));
    return m_held.size() < m_largest || send(m_largest);
}

bool ChunkedInsert::finish()
{
    // The rest in falling powers of two: 100 rows go as 64, 32 and 4.
    for (int size = m_largest; size >= 1 && !m_held.isEmpty(); size /= 2)
        while (m_held.size() >= size)
            if (!send(size))
                return false;
    return true;
}

QString ChunkedInsert::statementText(int rows) const
{
    QString sql = QStringLiteral("insert into ") + m_table;
    if (m_columns.isEmpty()) {
        sql += QStringLiteral(" default values");
    } else {
        const QString row = QLatin1Char('(') + QStringList(m_columns.size(), QStringLiteral("?")).join(QLatin1Char(','))
                            + QLatin1Char(')');
        sql += QLatin1Char('(') + m_columns.join(QLatin1Char(',')) + QStringLiteral(") values")
               + QStringList(rows, row).join(QLatin1Char(','));
    }
    if (m_returnIds)
        sql += QStringLiteral(" returning F_ID");
    return sql;
}

void ChunkedInsert::findFailedRow(int rows, const QSqlError &error)
{
    // SQLite undoes only the statement that failed, so the rows can be tried
    // one by one to name the one refused; the caller rolls the rest back. A
    // server has ended the whole transaction, and a conflict says nothing of
    // a row.
    if (m_db.driver()->dbmsType() != QSqlDriver::SQLite || isConflict(error))
        return;
    PreparedStatement single(m_db, statementText(1));
    for (int r = 0; r < rows && single.isValid(); ++r) {
        for (int i = 0; i < m_columns.size(); ++i)
            single->bindValue(i, m_held.at(r).at(i));
        if (!single.exec()) {
            m_failedRow = m_sent + r;
            m_error = single->lastError().text();
            return;
        }
        single->finish();
    }
}

bool ChunkedInsert::send(int rows)
{
    PreparedStatement statement(m_db, statementText(rows));
    m_failedRow = rows == 1 ? m_sent : -1;
    if (!statement.isValid()) {
        m_error = statement->lastError().text();
        return false;
    }
    int index = 0;
    for (int r = 0; r < rows; ++r)
        for (const QVariant &value : std::as_const(m_held.at(r)))
            statement->bindValue(index++, value);
    if (!statement.exec()) {
        m_error = statement->lastError().text();
        if (rows > 1)
            findFailedRow(rows, statement->lastError());
        return false;
    }
    if (m_returnIds) {
        QList<qint64> ids;
        while (statement->next())
            ids << statement->value(0).toLongLong();
        if (ids.size() != rows) {
            m_error = QStringLiteral("%1 rows inserted, %2 new keys read back").arg(rows).arg(ids.size());
            return false;
        }
        // The engine may hand the keys back in any order, but it gives them
        // out rising, to the rows in the order of the values list.
        std::sort(ids.begin(), ids.end());
        for (qint64 id : std::as_const(ids))
            m_ids << QVariant(id);
    }
    m_held.erase(m_held.begin(), m_held.begin() + rows);
    m_sent += rows;
    m_failedRow = -1;
    return true;
}

}  // namespace db
