/*
 * Helpers that let velbench's two sides, ours and bare, start from the same table state and
 * compare what each wrote. A case notes largestId before a run, reads what the run added with
 * rowsAfter as one pipe-joined text per row, and then calls removeRowsAfter. That deletes the
 * added rows and calls settle, which refreshes PostgreSQL's planner statistics for the table.
 */
#include "bench/benchsupport.h"

#include "db/dialect.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

namespace benchsupport {

namespace {

// Normalises a value so that both engines give the same text. A double such as 0.30000000000000004
// becomes "0.3" at nine significant digits, and a date-time keeps only its date.
QString asText(const QVariant &value)
{
    // The system reads a NULL text and an empty one alike.
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 9);
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return value.toDate().toString(Qt::ISODate);
    default:
        return value.toString();
    }
}

}  // namespace

qint64 largestId(QSqlDatabase db, const QString &table, QString *error)
{
    QSqlQuery q(db);
    // COALESCE turns the NULL max of an empty table into 0, which keeps -1 free to mean that the
    // query failed.
    if (!q.exec(QStringLiteral("select COALESCE(max(F_ID), 0) from ") + table) || !q.next()) {
        if (error)
            *error = q.lastError().text();
        return -1;
    }
    return q.value(0).toLongLong();
}

bool removeRowsAfter(QSqlDatabase db, const QString &table, qint64 before, QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("delete from ") + table + QStringLiteral(" where F_ID > :before"));
    q.bindValue(QStringLiteral(":before"), before);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    // Statistics are refreshed after the delete, so the planner does not plan the next run from
    // the counts of a table still full of the rows just removed.
    settle(db, table);
    return true;
}

void settle(QSqlDatabase db, const QString &table)
{
    if (db::Dialect::of(db).isPostgres()) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("VACUUM ANALYZE ") + table);
    }
}

QStringList rowsAfter(QSqlDatabase db, const QString &table, const QStringList &columns, qint64 before,
                      const QString &orderBy, QString *error)
{
    QStringList out;
    QSqlQuery q(db);
    // A forward-only query does not keep rows for scrolling back, which a single pass does not
    // need.
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from ") + table
              + QStringLiteral(" where F_ID > :before order by ") + orderBy);
    q.bindValue(QStringLiteral(":before"), before);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return out;
    }
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < columns.size(); ++i) {
            QVariant v = q.value(i);
            // SQLite hands dates back as text; read them as dates on both engines.
            if (columns.at(i).endsWith(QStringLiteral("Date"), Qt::CaseInsensitive) && !v.isNull())
                v = QVariant(v.toDate());
            row << asText(v);
        }
        // Joined with '|', so the values 7, "A" and 12.5 become "7|A|12.5". Rows compare as whole
        // strings.
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

bool insertRows(QSqlDatabase db, const QString &table, const QStringList &columns, const QList<QVariantList> &rows,
                QString *error)
{
    QSqlQuery insert(db);
    // One "?" plus ",?" for each further column, e.g. three columns give "values (?,?,?)".
    if (!insert.prepare(QStringLiteral("insert into ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(','))
                        + QStringLiteral(") values (?") + QStringLiteral(",?").repeated(columns.size() - 1)
                        + QLatin1Char(')'))) {
        *error = insert.lastError().text();
        return false;
    }
    for (const QVariantList &values : rows) {
        for (int i = 0; i < values.size(); ++i)
            insert.bindValue(i, values.at(i));
        // Stops at the first failed row. The caller's transaction decides what happens to the rows
        // already inserted.
        if (!insert.exec()) {
            *error = insert.lastError().text();
            return false;
        }
    }
    return true;
}

}  // namespace benchsupport
