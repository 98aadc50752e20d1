/*
 * Keeps one table's rows in memory as Row entries: values by column index, the changed columns of
 * stored rows and a flag for new ones. Beside them sit m_stored for discard() and m_removed for
 * the F_IDs to delete. setValue() and appendRow() go through assign() and runRules(), so field
 * rules keep derived columns in step. write() wraps writeWithin() in a transaction retried on
 * conflict. writeWithin() deletes, updates and inserts in that order and only sets the new F_IDs
 * aside; markWritten() then gives them to the rows and clears the pending state, so a failed or
 * rolled-back write leaves every change in place.
 */
#include "app/rules/pendingbatch.h"

#include "app/rules/codenumbering.h"
#include "db/boundstatement.h"
#include "db/chunkedinsert.h"
#include "db/conflict.h"
#include "db/preparedstatements.h"
#include "db/transactionguard.h"

#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {

// Looked up through columnIndex(), so a driver's lower-case "f_id" matches too.
const QString kId = QStringLiteral("F_ID");
// Rows deleted by one statement, or updates sent in one round trip.
constexpr qsizetype kMostListed = 128;

// A null and a non-null value always differ here, whatever QVariant's == would say of the pair.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() != b.isNull())
        return false;
    return a == b;
}

}  // namespace

PendingBatch::PendingBatch(const QString &table) : m_table(table) {}

// Column order follows the query's select list; load(columns, {}) first resets the rows, stored
// state and removals.
void PendingBatch::load(QSqlQuery &query)
{
    QStringList columns;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    load(columns, {});
    const int n = int(columns.size());
    while (query.next()) {
        Row r;
        r.values.reserve(n);
        for (int i = 0; i < n; ++i)
            r.values.append(query.value(i));
        m_rows.append(r);
    }
    // The rows just read count as stored, so discard() returns to them.
    m_stored = m_rows;
}

void PendingBatch::load(const QStringList &columns, const QList<QVariantMap> &rows)
{
    m_columns = columns;
    m_indexByName.clear();
    m_indexByLowerName.clear();
    for (int i = 0; i < columns.size(); ++i) {
        m_indexByName.insert(columns.at(i), i);
        m_indexByLowerName.insert(columns.at(i).toLower(), i);
    }
    // The result is -1 when the columns have no F_ID; id() then gives null for every row.
    m_idColumn = columnIndex(kId);
    // Rules added before this load are mapped onto the new columns; a rule column missing from
    // them is skipped.
    m_rulesOfColumn = QList<QList<int>>(columns.size());
    for (int rule = 0; rule < m_rules.size(); ++rule)
        for (const QString &c : std::as_const(m_rules.at(rule).first))
            if (const int i = columnIndex(c); i >= 0 && !m_rulesOfColumn.at(i).contains(rule))
                m_rulesOfColumn[i].append(rule);
    m_rows.clear();
    for (const QVariantMap &values : rows) {
        Row r;
        // A column missing from a map gets an invalid QVariant, which counts as null.
        for (const QString &name : columns)
            r.values.append(values.value(name));
        m_rows.append(r);
    }
    m_stored = m_rows;
    m_removed.clear();
}

void PendingBatch::loadRows(const QStringList &columns, QList<QVariantList> rows)
{
    load(columns, {});
    m_rows.reserve(rows.size());
    for (QVariantList &values : rows) {
        // resize() pads a short row with nulls and cuts a long one, so every row has exactly one
        // value per column.
        values.resize(columns.size());
        Row r;
        r.values = std::move(values);
        m_rows.append(std::move(r));
    }
    m_stored = m_rows;
}

void PendingBatch::clear()
{
    // Keeps the columns and rules but drops rows, stored state and removals.
    load(m_columns, {});
}

int PendingBatch::columnIndex(const QString &column) const
{
    // The spelling loaded is the usual one; PostgreSQL hands names in lower case.
    const auto exact = m_indexByName.constFind(column);
    // The exact spelling is tried first, so two names that differ only in case each find their own
    // index. The lower-case map keeps the later one of such a pair.
    return exact != m_indexByName.cend() ? *exact : m_indexByLowerName.value(column.toLower(), -1);
}

QVariant PendingBatch::value(int row, const QString &column) const
{
    const int c = columnIndex(column);
    if (row < 0 || row >= m_rows.size() || c < 0)
        return QVariant();
    return m_rows.at(row).values.at(c);
}

QVariant PendingBatch::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return QVariant();
    return m_rows.at(row).values.at(column);
}

QVariantMap PendingBatch::row(int row) const
{
    QVariantMap values;
    if (row < 0 || row >= m_rows.size())
        return values;
    for (int c = 0; c < m_columns.size(); ++c)
        values.insert(m_columns.at(c), m_rows.at(row).values.at(c));
    return values;
}

QVariant PendingBatch::id(int row) const
{
    return row >= 0 && row < m_rows.size() && m_idColumn >= 0 ? m_rows.at(row).values.at(m_idColumn) : QVariant();
}

void PendingBatch::assign(int row, int column, const QVariant &value)
{
    // There is no bounds check here; both callers pass a checked row and column. A new row tracks
    // no columns, since columnsWritten() sends all its non-null values. changed keeps the order of
    // first change.
    Row &r = m_rows[row];
    r.values[column] = value;
    if (!r.isNew && !r.changed.contains(column))
        r.changed << column;
}

bool PendingBatch::setValue(int row, const QString &column, const QVariant &value)
{
    const int c = columnIndex(column);
    if (row < 0 || row >= m_rows.size() || c < 0 || c == m_idColumn)
        return false;
    // Returns true without marking the column or running any rule.
    if (sameValue(m_rows.at(row).values.at(c), value))
        return true;
    assign(row, c, value);
    runRules(row, c);
    return true;
}

int PendingBatch::appendRow(const QVariantMap &values)
{
    Row r;
    r.isNew = true;
    // The row starts all null. Given values that are null are skipped below, so they stay null and
    // the table's default applies on insert.
    r.values = QVariantList(m_columns.size());
    m_rows.append(r);
    const int index = int(m_rows.size()) - 1;
    // Every value first, then the rules of each: a rule sees the whole row.
    QList<int> given;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int c = columnIndex(it.key());
        if (c < 0 || c == m_idColumn || it.value().isNull())
            continue;
        assign(index, c, it.value());
        given << c;
    }
    for (int c : std::as_const(given))
        runRules(index, c);
    return index;
}

void PendingBatch::removeRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // A new row was never stored, so removing it just drops it; only a stored row's F_ID is queued
    // for deletion.
    if (!m_rows.at(row).isNew)
        m_removed << id(row);
    m_rows.removeAt(row);
}

void PendingBatch::addFieldRule(const QStringList &columns, const FieldRule &rule)
{
    // A column not loaded yet is mapped by the next load().
    m_rules.append({columns, rule});
    const int index = int(m_rules.size()) - 1;
    for (const QString &c : columns)
        if (const int i = columnIndex(c); i >= 0 && !m_rulesOfColumn.at(i).contains(index))
            m_rulesOfColumn[i].append(index);
}

void PendingBatch::runRules(int row, int column)
{
    // Rules chain (readings give usage, usage gives the amount due), but a
    // column whose rules are running does not start them again: two rules
    // that set each other's column would chase each other for ever.
    if (m_rulesOfColumn.at(column).isEmpty() || m_running.contains(column))
        return;
    // m_running works as a stack with the innermost column last. For example, rule A on a reading
    // sets usage, and usage's rule B sets the reading; the reading's runRules() then returns at
    // once, because the reading is still listed.
    m_running << column;
    const QString name = m_columns.at(column);
    for (int rule : std::as_const(m_rulesOfColumn.at(column)))
        m_rules.at(rule).second(*this, row, name);
    m_running.removeLast();
}

bool PendingBatch::hasChanges() const
{
    if (!m_removed.isEmpty())
        return true;
    for (const Row &r : m_rows)
        if (r.isNew || !r.changed.isEmpty())
            return true;
    return false;
}

bool PendingBatch::isNew(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).isNew;
}

bool PendingBatch::isChanged(int row) const
{
    return row >= 0 && row < m_rows.size() && (m_rows.at(row).isNew || !m_rows.at(row).changed.isEmpty());
}

QList<int> PendingBatch::columnsWritten(int index) const
{
    // A new row leaves its empty columns to the table's defaults; a stored
    // row writes the columns changed.
    const Row &r = m_rows.at(index);
    // changed holds only columns given a different value, so a stored row with none writes nothing
    // and updateRows() skips it.
    if (!r.isNew)
        return r.changed;
    QList<int> columns;
    for (int c = 0; c < m_columns.size(); ++c)
        if (c != m_idColumn && !r.values.at(c).isNull())
            columns << c;
    return columns;
}

bool PendingBatch::deleteRows(QSqlDatabase db, const QList<QVariant> &ids, WriteResult *result)
{
    // Many to a statement, in a few sizes of list, each statement kept.
    for (qsizetype done = 0; done < ids.size();) {
        // Picks the largest of 128, 64, …, 1 that fits the remainder, so only eight statement
        // texts ever occur. For example, 200 ids go as 128, 64 and 8.
        qsizetype size = kMostListed;
        while (size > ids.size() - done)
            size /= 2;
        const QList<QVariant> chunk = ids.mid(done, size);
        db::PreparedStatement q(db, QStringLiteral("delete from ") + m_table + QStringLiteral(" where F_ID in (")
                                        + QStringList(size, QStringLiteral("?")).join(QLatin1Char(','))
                                        + QLatin1Char(')') + m_writeCondition + QStringLiteral(" returning F_ID"));
        for (int i = 0; i < size; ++i)
            q->bindValue(i, chunk.at(i));
        // With one id in the chunk, an error can name it; with several it cannot.
        result->id = chunk.size() == 1 ? chunk.first() : QVariant();
        if (!q.exec()) {
            result->error = q->lastError().text();
            return false;
        }
        QSet<qint64> deleted;
        while (q->next())
            deleted.insert(q->value(0).toLongLong());
        // Compared as 64-bit integers. An id missing from RETURNING belongs to a row deleted
        // meanwhile, or to one that no longer meets m_writeCondition.
        for (const QVariant &id : chunk) {
            if (!deleted.contains(id.toLongLong())) {
                result->id = id;
                result->status = WriteResult::Gone;
                return false;
            }
        }
        done += size;
    }
    result->id = QVariant();
    return true;
}

bool PendingBatch::updateRows(QSqlDatabase db, const QList<int> &rows, WriteResult *result)
{
    // On a server the updates go many to a round trip: each is prepared once
    // under a name and run by an EXECUTE of its own, so each still tells
    // whether it found its row. SQLite, which has no round trip, runs them
    // one by one.
    const bool server = db.driver()->hasFeature(QSqlDriver::MultipleResultSets);
    QStringList executes;
    QList<int> executed;
    // Sends the collected EXECUTEs. The callback gets each statement's index and returns false for
    // the first one that affected no row, marking that row Gone. Both lists are emptied whatever
    // the outcome.
    auto sendExecutes = [&] {
        if (executes.isEmpty())
            return true;
        QSqlQuery q(db);
        const bool ran = db::execTogether(q, executes, [&](qsizetype i) {
            if (q.numRowsAffected() > 0)
                return true;
            result->row = executed.at(i);
            result->id = id(executed.at(i));
            result->status = WriteResult::Gone;
            return false;
        });
        // Any other failure takes the database's text; the row is named only when a single
        // statement was pending.
        if (!ran && result->status != WriteResult::Gone) {
            result->error = q.lastError().text();
            result->row = executed.size() == 1 ? executed.first() : -1;
            result->id = executed.size() == 1 ? id(executed.first()) : QVariant();
        }
        executes.clear();
        executed.clear();
        return ran;
    };
    for (int index : rows) {
        const QList<int> columns = columnsWritten(index);
        if (columns.isEmpty())
            continue;
        BoundStatement update;
        update.sql = QStringLiteral("update ") + m_table + QStringLiteral(" set ");
        for (int i = 0; i < columns.size(); ++i) {
            const QString mark = QStringLiteral(":v%1").arg(i);
            update.sql += (i ? QStringLiteral(", ") : QString()) + m_columns.at(columns.at(i)) + QStringLiteral(" = ")
                          + mark;
            update.binds.insert(mark, m_rows.at(index).values.at(columns.at(i)));
        }
        update.sql += QStringLiteral(" where F_ID = :id") + m_writeCondition;
        update.binds.insert(QStringLiteral(":id"), id(index));
        if (server) {
            const db::ServerStatement statement(db, update);
            if (!statement.isValid()) {
                result->error = statement.errorText();
                return false;
            }
            executes << statement.executeText();
            executed << index;
            // Flushes every 128 statements; the rest go out after the loop.
            if (executes.size() == kMostListed && !sendExecutes())
                return false;
            continue;
        }
        db::PreparedStatement q(db, update);
        result->row = index;
        result->id = id(index);
        if (!q.exec()) {
            result->error = q->lastError().text();
            return false;
        }
        // No row matched F_ID plus m_writeCondition, so it was deleted meanwhile or no longer
        // meets the condition.
        if (q->numRowsAffected() == 0) {
            result->status = WriteResult::Gone;
            return false;
        }
    }
    if (!sendExecutes())
        return false;
    result->row = -1;
    result->id = QVariant();
    return true;
}

bool PendingBatch::insertRows(QSqlDatabase db, const QList<int> &rows, WriteResult *result, QList<QPair<int, QVariant>> *newIds)
{
    // Rows of one shape that follow each other go together, so the new keys
    // keep the batch's order.
    for (qsizetype first = 0; first < rows.size();) {
        const QList<int> columns = columnsWritten(rows.at(first));
        // Gathers the consecutive rows with the same columnsWritten() into one ChunkedInsert. For
        // example, rows writing {a,b}, {a,b}, {a} form two groups.
        qsizetype end = first + 1;
        while (end < rows.size() && columnsWritten(rows.at(end)) == columns)
            ++end;
        QStringList names;
        for (int c : columns)
            names << m_columns.at(c);
        db::ChunkedInsert insert(db, m_table, names, true);
        bool sent = true;
        for (qsizetype i = first; i < end && sent; ++i) {
            QVariantList values;
            values.reserve(columns.size());
            for (int c : columns)
                values << m_rows.at(rows.at(i)).values.at(c);
            sent = insert.add(std::move(values));
        }
        if (!sent || !insert.finish()) {
            result->error = insert.errorText();
            // failedRow() counts within the group, so first is added to reach the batch's row
            // index.
            result->row = insert.failedRow() >= 0 ? rows.at(first + insert.failedRow()) : -1;
            return false;
        }
        // ids() follows the order the rows were added, each paired with its batch row index.
        for (qsizetype i = first; i < end; ++i)
            newIds->append({rows.at(i), insert.ids().at(i - first)});
        first = end;
    }
    return true;
}

PendingBatch::WriteResult PendingBatch::write(QSqlDatabase db)
{
    // With nothing pending, no transaction is opened at all.
    if (!hasChanges()) {
        WriteResult result;
        result.status = WriteResult::Written;
        return result;
    }
    WriteResult result;
    db::retryOnConflict(
        [&] {
            // Reset on each try, so a retry does not carry over the previous attempt's error.
            result = WriteResult();
            db::TransactionGuard guard(db, m_table);
            if (!guard.isActive()) {
                result.error = guard.errorText();
                return;
            }
            result = writeWithin(db);
            // A failed commit turns Written back into Failed, so markWritten() below is not
            // reached.
            if (result.ok() && !guard.commit()) {
                result.status = WriteResult::Failed;
                result.error = guard.errorText();
            }
        },
        &result.conflicted);
    // Only now, with everything stored, does the batch take the stored state.
    if (result.ok())
        markWritten();
    return result;
}

PendingBatch::WriteResult PendingBatch::writeWithin(QSqlDatabase db)
{
    WriteResult result;
    m_newIds.clear();
    // Table and column names go into the SQL text unbound, so they are checked before any
    // statement runs.
    if (!CodeNumbering::isIdentifier(m_table)) {
        result.error = QStringLiteral("not a table name: ") + m_table;
        return result;
    }
    for (const QString &name : std::as_const(m_columns)) {
        if (!CodeNumbering::isIdentifier(name)) {
            result.error = QStringLiteral("not a column name: ") + name;
            return result;
        }
    }
    // Stored rows are deleted and changed in F_ID order, the order every
    // writer of several rows locks them in, so that two writers never wait for
    // each other in a circle; new rows follow in the batch's order.
    QList<QVariant> removed = m_removed;
    std::sort(removed.begin(), removed.end(),
              [](const QVariant &a, const QVariant &b) { return a.toLongLong() < b.toLongLong(); });
    if (!deleteRows(db, removed, &result))
        return result;
    QList<int> stored;
    QList<int> added;
    for (int i = 0; i < m_rows.size(); ++i)
        (m_rows.at(i).isNew ? added : stored) << i;
    std::sort(stored.begin(), stored.end(), [this](int a, int b) { return id(a).toLongLong() < id(b).toLongLong(); });
    QList<QPair<int, QVariant>> newIds;
    if (!updateRows(db, stored, &result) || !insertRows(db, added, &result, &newIds))
        return result;
    // Kept only on success; markWritten() moves these into the rows.
    m_newIds = newIds;
    result.status = WriteResult::Written;
    return result;
}

void PendingBatch::markWritten()
{
    for (const auto &[row, newId] : std::as_const(m_newIds))
        if (m_idColumn >= 0 && row < m_rows.size())
            m_rows[row].values[m_idColumn] = newId;
    m_newIds.clear();
    for (Row &r : m_rows) {
        // Every row now counts as stored with nothing changed.
        r.isNew = false;
        r.changed.clear();
    }
    m_stored = m_rows;
    m_removed.clear();
}

void PendingBatch::discard()
{
    // Restores the rows removed since then as well, which is why m_removed is emptied. Rows
    // appended since the last load or write disappear.
    m_rows = m_stored;
    m_removed.clear();
}
