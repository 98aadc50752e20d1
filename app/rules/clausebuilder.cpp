/*
 * Builds a where-clause tail one condition at a time. Each add call appends an " and ..."
 * condition to the text and puts its value in a bind map under a new placeholder, so user text
 * never enters the SQL. Placeholder names are the stem plus a running counter: :flt1, :flt2 and so
 * on.
 */
#include "app/rules/clausebuilder.h"

#include "db/dialect.h"

ClauseBuilder::ClauseBuilder(const QString &placeholderStem) : m_stem(placeholderStem) {}

QString ClauseBuilder::placeholder()
{
    // The pre-increment makes the first name end in 1, and the counter only grows, so one builder
    // never repeats a name.
    return QLatin1Char(':') + m_stem + QString::number(++m_next);
}

QString ClauseBuilder::likePattern(Match match, const QString &text)
{
    // Escaping comes before the wildcards are added, so the user's own % and _ match literally;
    // "ab" with Contains gives %ab% around the escaped text.
    const QString escaped = db::Dialect::escapeLike(text.trimmed());
    return match == Match::Prefix ? escaped + QLatin1Char('%') : QLatin1Char('%') + escaped + QLatin1Char('%');
}

ClauseBuilder &ClauseBuilder::addLike(const QString &column, Match match, const QString &text)
{
    const QString holder = placeholder();
    // COALESCE turns NULL into empty text, so an empty search text (pattern "%") still matches
    // rows whose column is NULL.
    m_text += QStringLiteral(" and COALESCE(") + column + QStringLiteral(",'') like ") + holder
              + db::Dialect::likeEscape() + QLatin1Char(' ');
    m_binds.insert(holder, likePattern(match, text));
    return *this;
}

ClauseBuilder &ClauseBuilder::addDateFrom(const QString &column, const QDate &date)
{
    const QString holder = placeholder();
    m_text += QStringLiteral(" and ") + column + QStringLiteral(" >= ") + holder + QLatin1Char(' ');
    m_binds.insert(holder, date);
    return *this;
}

ClauseBuilder &ClauseBuilder::addDateTo(const QString &column, const QDate &date)
{
    const QString holder = placeholder();
    m_text += QStringLiteral(" and ") + column + QStringLiteral(" <= ") + holder + QLatin1Char(' ');
    m_binds.insert(holder, date);
    return *this;
}

ClauseBuilder &ClauseBuilder::addCondition(const QString &condition, const QVariantMap &values)
{
    // The caller's keys go in as given; a key equal to a generated name replaces that value in the
    // map.
    m_text += condition;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_binds.insert(it.key(), it.value());
    return *this;
}
