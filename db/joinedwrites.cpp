/*
 * On PostgreSQL each write becomes a WITH part w0, w1, … ahead of the last statement, with its
 * placeholders renamed by the part's prefix, and the whole is prepared as one part. On SQLite each
 * statement becomes its own part under its own names. bindValue copies a value to every renamed
 * use, and exec binds the parts and runs them in order, stopping at the first failure, which
 * query() then reports.
 */
#include "db/joinedwrites.h"

#include "db/dialect.h"


namespace db {

namespace {

// The statement with each placeholder renamed by prefix, and the names.
BoundStatement renamed(const BoundStatement &statement, const QString &prefix,
                       QList<QPair<QString, QString>> *allNames)
{
    // With prefix w0_, :id becomes :w0_id; the pair is recorded once however often :id occurs, and
    // only binds keyed by an original placeholder carry over under the new name.
    QList<QPair<QString, QString>> names;
    BoundStatement out;
    out.sql = statement.renamed([&](const QString &original) {
        const QString name = QLatin1Char(':') + prefix + original.mid(1);
        if (!names.contains({original, name}))
            names.append({original, name});
        return name;
    });
    for (auto b = statement.binds.cbegin(); b != statement.binds.cend(); ++b) {
        for (const auto &pair : std::as_const(names)) {
            if (pair.first == b.key())
                out.binds.insert(pair.second, b.value());
        }
    }
    *allNames += names;
    return out;
}

QList<QPair<QString, QString>> namesOf(const BoundStatement &statement)
{
    QList<QPair<QString, QString>> names;
    // SQLite keeps the names unchanged, so each pair maps a placeholder to itself and bindValue
    // works the same way on both engines.
    for (const QString &name : statement.placeholders())
        names.append({name, name});
    return names;
}

}  // namespace

JoinedWrites::JoinedWrites(QSqlDatabase db, const QList<BoundStatement> &writes, const BoundStatement &last)
{
    if (Dialect::of(db).isPostgres()) {
        Part part;
        BoundStatement joined;
        for (int i = 0; i < writes.size(); ++i) {
            const BoundStatement write = renamed(writes.at(i), QStringLiteral("w%1_").arg(i), &part.names);
            joined.append((i == 0 ? QStringLiteral("with ") : QStringLiteral(", "))
                              + QStringLiteral("w%1 as (").arg(i) + write.sql + QStringLiteral(") "),
                          write.binds);
        }
        const BoundStatement tail = renamed(last, QStringLiteral("l_"), &part.names);
        joined.append(tail.sql, tail.binds);
        // One part holds the whole joined statement; part.names gathers the pairs of every write
        // and of the tail, so a name used by two writes maps to both renamed copies.
        part.statement = std::make_unique<PreparedStatement>(db, joined.sql);
        part.values = joined.binds;
        m_parts.push_back(std::move(part));
        return;
    }
    QList<BoundStatement> all = writes;
    all << last;
    for (const BoundStatement &statement : std::as_const(all)) {
        Part part;
        part.names = namesOf(statement);
        part.statement = std::make_unique<PreparedStatement>(db, statement.sql);
        part.values = statement.binds;
        m_parts.push_back(std::move(part));
    }
}

bool JoinedWrites::isValid() const
{
    for (const Part &part : m_parts) {
        if (!part.statement->isValid())
            return false;
    }
    return true;
}

void JoinedWrites::bindValue(const QString &placeholder, const QVariant &value)
{
    for (Part &part : m_parts) {
        for (const auto &pair : std::as_const(part.names)) {
            if (pair.first == placeholder)
                part.values.insert(pair.second, value);
        }
    }
}

bool JoinedWrites::exec()
{
    // Reset so that query() does not report a failure left over from an earlier run.
    m_failed = nullptr;
    for (Part &part : m_parts) {
        // Bound only now: two parts of the same text share one kept query.
        for (auto it = part.values.cbegin(); it != part.values.cend(); ++it)
            part.statement->query().bindValue(it.key(), it.value());
        if (!part.statement->exec()) {
            m_failed = &part.statement->query();
            return false;
        }
    }
    return true;
}

QSqlQuery &JoinedWrites::query()
{
    if (m_failed)
        return *m_failed;
    for (Part &part : m_parts) {
        if (!part.statement->isValid())
            return part.statement->query();
    }
    // With no failure and every part prepared, this is the last part, the one made from the
    // statement given as last.
    return m_parts.back().statement->query();
}

}  // namespace db
