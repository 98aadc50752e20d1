/*
 * Builds the SQL fragments that differ between SQLite and PostgreSQL, chosen by the engine the
 * Dialect was made for; callers splice them into their own statements.
 */
#include "db/dialect.h"

namespace db {

Dialect Dialect::of(const QSqlDatabase &db)
{
    return Dialect(db.driverName() == QLatin1String("QPSQL") ? Engine::Postgres : Engine::Sqlite);
}

QString Dialect::escapeLike(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        // The backslash is escaped too, since it is the escape character that likeEscape() names:
        // 50%_a becomes 50\%\_a.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString Dialect::nocase() const
{
    return isSqlite() ? QStringLiteral(" COLLATE NOCASE") : QString();
}

QString Dialect::endsWithDigits(const QString &column, int n) const
{
    // When no digits are asked for, the condition is always true, so the caller's where clause
    // stays well formed.
    if (n <= 0)
        return QStringLiteral("(1=1)");
    if (isSqlite())
        return column + QStringLiteral(" GLOB '*") + QStringLiteral("[0-9]").repeated(n) + QLatin1Char('\'');
    return column + QStringLiteral("::text ~ '[0-9]{") + QString::number(n) + QStringLiteral("}$'");
}

QString Dialect::onlyDigits(const QString &column) const
{
    if (isSqlite())
        return QLatin1Char('(') + column + QStringLiteral(" <> '' and ") + column
               + QStringLiteral(" not GLOB '*[^0-9]*')");
    return column + QStringLiteral("::text ~ '^[0-9]+$'");
}

QString Dialect::beginStatement() const
{
    return isSqlite() ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
}

QString Dialect::lockRows() const
{
    return isSqlite() ? QString() : QStringLiteral(" for update");
}

}  // namespace db
