#include "app/rules/pendingbatch.h"

#include "app/rules/codenumbering.h"
#include "db/transactionguard.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kId = QStringLiteral("F_ID");

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() != b.isNull())
        return false;
    return a == b;
}

}  // namespace

PendingBatch::PendingBatch(const QString &table) : m_table(table) {}

void PendingBatch::load(QSqlQuery &query)
{
    QStringList columns;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    QList<QVariantMap> rows;
    while (query.next()) {
        QVariantMap values;
        for (int i = 0; i < columns.size(); ++i)
            values.insert(columns.at(i), query.value(i));
        rows << values;
    }
    load(columns, rows);
}

void PendingBatch::load(const QStringList &columns, const QList<QVariantMap> &rows)
{
    m_columns = columns;
    m_columnByLowerName.clear();
    for (const QString &name : columns)
        m_columnByLowerName.insert(name.toLower(), name);
    m_rows.clear();
    for (const QVariantMap &values : rows)
        m_rows.append(Row{values, {}, false});
    m_stored = m_rows;
    m_removed.clear();
}

void PendingBatch::clear()
{
    load(m_columns, {});
}

QString PendingBatch::columnName(const QString &column) const
{
    const auto exact = m_columnByLowerName.constFind(column.toLower());
    return exact == m_columnByLowerName.cend() ? QString() : *exact;
}

QVariant PendingBatch::value(int row, const QString &column) const
{
    if (row < 0 || row >= m_rows.size())
        return QVariant();
    return m_rows.at(row).values.value(columnName(column));
}

QVariantMap PendingBatch::row(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).values : QVariantMap();
}

QVariant PendingBatch::id(int row) const
{
    return value(row, kId);
}

bool PendingBatch::setValue(int row, const QString &column, const QVariant &value)
{
    const QString name = columnName(column);
    if (row < 0 || row >= m_rows.size() || name.isEmpty() || name.compare(kId, Qt::CaseInsensitive) == 0)
        return false;
    Row &r = m_rows[row];
    if (sameValue(r.values.value(name), value))
        return true;
    r.values.insert(name, value);
    if (!r.isNew && !r.changed.contains(name))
        r.changed << name;
    runRules(row, name);
    return true;
}

int PendingBatch::appendRow(const QVariantMap &values)
{
    Row r;
    r.isNew = true;
    for (const QString &name : std::as_const(m_columns))
        r.values.insert(name, QVariant());
    m_rows.append(r);
    const int index = int(m_rows.size()) - 1;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        setValue(index, it.key(), it.value());
    return index;
}

void PendingBatch::removeRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    if (!m_rows.at(row).isNew)
        m_removed << id(row);
    m_rows.removeAt(row);
}

void PendingBatch::addFieldRule(const QStringList &columns, const FieldRule &rule)
{
    m_rules.append({columns, rule});
}

void PendingBatch::runRules(int row, const QString &column)
{
    // Rules chain (readings give usage, usage gives the amount due), but a
    // column whose rules are running does not start them again: two rules
    // that set each other's column would chase each other for ever.
    const QString key = column.toLower();
    if (m_running.contains(key))
        return;
    m_running << key;
    for (const auto &[columns, rule] : std::as_const(m_rules)) {
        for (const QString &c : columns) {
            if (c.compare(column, Qt::CaseInsensitive) == 0) {
                rule(*this, row, column);
                break;
            }
        }
    }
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

QSqlQuery &PendingBatch::statement(QSqlDatabase db, QHash<QString, QSqlQuery> &prepared, const QString &sql)
{
    auto found = prepared.find(sql);
    if (found == prepared.end()) {
        found = prepared.insert(sql, QSqlQuery(db));
        found->prepare(sql);
    }
    return *found;
}

bool PendingBatch::deleteRow(QSqlDatabase db, QHash<QString, QSqlQuery> &prepared, const QVariant &id,
                             WriteResult *result)
{
    QSqlQuery &q = statement(db, prepared,
                             QStringLiteral("delete from ") + m_table + QStringLiteral(" where F_ID = :id")
                                 + m_writeCondition);
    q.bindValue(QStringLiteral(":id"), id);
    result->id = id;
    if (!q.exec()) {
        result->error = q.lastError().text();
        return false;
    }
    if (q.numRowsAffected() == 0) {
        result->status = WriteResult::Gone;
        return false;
    }
    result->id = QVariant();
    return true;
}

bool PendingBatch::writeRow(QSqlDatabase db, QHash<QString, QSqlQuery> &prepared, int index, WriteResult *result,
                            QVariant *newId)
{
    const Row &r = m_rows.at(index);
    QStringList columns;
    if (r.isNew) {
        for (const QString &name : std::as_const(m_columns))
            if (name.compare(kId, Qt::CaseInsensitive) != 0 && !r.values.value(name).isNull())
                columns << name;
    } else {
        columns = r.changed;
    }
    if (columns.isEmpty() && !r.isNew)
        return true;

    QStringList holders;
    for (int i = 0; i < columns.size(); ++i)
        holders << QStringLiteral(":v%1").arg(i);
    QString sql;
    if (r.isNew) {
        sql = columns.isEmpty() ? QStringLiteral("insert into ") + m_table + QStringLiteral(" default values")
                                : QStringLiteral("insert into ") + m_table + QLatin1Char('(')
                                      + columns.join(QLatin1Char(',')) + QStringLiteral(") values(")
                                      + holders.join(QLatin1Char(',')) + QLatin1Char(')');
        sql += QStringLiteral(" returning F_ID");
    } else {
        QStringList sets;
        for (int i = 0; i < columns.size(); ++i)
            sets << columns.at(i) + QStringLiteral(" = ") + holders.at(i);
        sql = QStringLiteral("update ") + m_table + QStringLiteral(" set ") + sets.join(QLatin1Char(','))
              + QStringLiteral(" where F_ID = :id") + m_writeCondition;
    }
    QSqlQuery &q = statement(db, prepared, sql);
    for (int i = 0; i < columns.size(); ++i)
        q.bindValue(holders.at(i), r.values.value(columns.at(i)));
    if (!r.isNew)
        q.bindValue(QStringLiteral(":id"), r.values.value(columnName(kId)));
    result->row = index;
    result->id = r.isNew ? QVariant() : r.values.value(columnName(kId));
    if (!q.exec()) {
        result->error = q.lastError().text();
        return false;
    }
    if (r.isNew) {
        if (!q.next()) {
            result->error = q.lastError().text();
            return false;
        }
        *newId = q.value(0);
        q.finish();
    } else if (q.numRowsAffected() == 0) {
        result->status = WriteResult::Gone;
        return false;
    }
    result->row = -1;
    result->id = QVariant();
    return true;
}

PendingBatch::WriteResult PendingBatch::write(QSqlDatabase db)
{
    WriteResult result;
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
    if (!hasChanges()) {
        result.status = WriteResult::Written;
        return result;
    }

    db::TransactionGuard guard(db, m_table);
    if (!guard.isActive()) {
        result.error = guard.errorText();
        return result;
    }
    QHash<QString, QSqlQuery> prepared;
    for (const QVariant &removed : std::as_const(m_removed))
        if (!deleteRow(db, prepared, removed, &result))
            return result;
    QList<QPair<int, QVariant>> newIds;
    for (int i = 0; i < m_rows.size(); ++i) {
        QVariant newId;
        if (!writeRow(db, prepared, i, &result, &newId))
            return result;
        if (m_rows.at(i).isNew)
            newIds.append({i, newId});
    }
    prepared.clear();
    if (!guard.commit()) {
        result.error = guard.errorText();
        return result;
    }

    // Only now, with everything stored, does the batch take the stored state.
    const QString idName = columnName(kId);
    for (const auto &[row, newId] : std::as_const(newIds))
        if (!idName.isEmpty())
            m_rows[row].values.insert(idName, newId);
    for (Row &r : m_rows) {
        r.isNew = false;
        r.changed.clear();
    }
    m_stored = m_rows;
    m_removed.clear();
    result.status = WriteResult::Written;
    return result;
}

void PendingBatch::discard()
{
    m_rows = m_stored;
    m_removed.clear();
}
