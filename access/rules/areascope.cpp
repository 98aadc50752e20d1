/*
 * Turns an operator's stored area list into SQL conditions whose names reach the database only as
 * bound parameters. parseList reads the quoted-literal text, formatList writes it back, and
 * normaliseList chains the two for typed input. clause and nameClause emit the placeholders
 * :areaScope0, :areaScope1 and so on through inList, and binds pairs each placeholder with the
 * name at the same index. The condition text and bindTo must therefore come from the same object.
 * An unrestricted scope yields empty conditions and no binds.
 */
#include "access/rules/areascope.h"

#include "db/dialect.h"

#include <QSqlDatabase>

namespace {

// Prefix of every placeholder; inList and binds both append the name's index to it, which keeps
// the statement text and the bound values in step.
const QLatin1String kPlaceholder(":areaScope");

// Qualifies a column with an optional alias: "FY" and "FY." both give "FY.F_XQname", a blank alias
// gives the bare column, and blanks around the alias are dropped.
QString columnOf(const QString &alias, const QString &column)
{
    QString prefix = alias.trimmed();
    if (!prefix.isEmpty() && !prefix.endsWith(QLatin1Char('.')))
        prefix += QLatin1Char('.');
    return prefix + column;
}

// COALESCE(col,'') loses SQLite's case-insensitive collation of the column;
// the program's statements all run on the default connection.
QString nocase()
{
    return db::Dialect::of(QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false))
        .nocase();
}

bool isBlank(QChar c)
{
    // Blanks are space, tab and the full-width space U+3000, so lists typed in full-width form
    // still parse.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0x3000);
}

}  // namespace

AreaScope AreaScope::restrictedTo(const QStringList &names)
{
    AreaScope scope;
    scope.m_restricted = true;
    scope.m_names = names;
    return scope;
}

AreaScope AreaScope::parse(int flag, const QString &storedList, bool *ok)
{
    // Any flag but 1 sees everything and always counts as parsed.
    if (flag != 1) {
        if (ok)
            *ok = true;
        return unrestricted();
    }
    QStringList names;
    const bool parsed = parseList(storedList, &names);
    if (ok)
        *ok = parsed;
    // A list that fails to parse falls back to a restricted scope without names, which clause
    // turns into "rows without an area only".
    return restrictedTo(parsed ? names : QStringList());
}

bool AreaScope::parseList(const QString &storedList, QStringList *names)
{
    QStringList found;
    const qsizetype n = storedList.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && isBlank(storedList.at(i)))
            ++i;
    };
    // Text made only of blanks is an empty list as well.
    skipBlanks();
    if (i == n) {
        if (names)
            names->clear();
        return true;
    }
    // Each round reads one quoted literal, then either ends or requires a separator; a separator
    // followed by nothing fails, so "'A'," is rejected.
    for (;;) {
        if (i == n || storedList.at(i) != QLatin1Char('\''))
            return false;
        ++i;
        QString name;
        bool closed = false;
        while (i < n) {
            const QChar c = storedList.at(i++);
            if (c != QLatin1Char('\'')) {
                name += c;
                continue;
            }
            // A doubled quote inside a literal stands for one quote: 'O''Brien' yields O'Brien.
            if (i < n && storedList.at(i) == QLatin1Char('\'')) {
                name += c;
                ++i;
                continue;
            }
            closed = true;
            break;
        }
        // A literal without its closing quote makes the whole text invalid.
        if (!closed)
            return false;
        found.append(name);
        skipBlanks();
        if (i == n)
            break;
        const QChar sep = storedList.at(i);
        if (sep != QLatin1Char(',') && sep != QChar(0xFF0C))
            return false;
        ++i;
        skipBlanks();
    }
    // *names is written only on success, so on bad text the caller's list is left as it was.
    if (names)
        *names = found;
    return true;
}

QString AreaScope::formatList(const QStringList &names)
{
    QStringList quoted;
    quoted.reserve(names.size());
    for (const QString &name : names) {
        QString doubled = name;
        doubled.replace(QLatin1Char('\''), QLatin1String("''"));
        quoted.append(QLatin1Char('\'') + doubled + QLatin1Char('\''));
    }
    return quoted.join(QLatin1Char(','));
}

bool AreaScope::normaliseList(const QString &typed, QString *normal)
{
    QStringList names;
    if (!parseList(typed, &names))
        return false;
    QStringList kept;
    // The first spelling of a name is kept: "' A ','a',''" becomes "'A'".
    for (const QString &name : std::as_const(names)) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty() && !kept.contains(trimmed, Qt::CaseInsensitive))
            kept.append(trimmed);
    }
    if (normal)
        *normal = formatList(kept);
    return true;
}

// For two names this gives ":areaScope0,:areaScope1"; with no names it is empty, which is why
// clause and nameClause handle the empty list before calling it.
QString AreaScope::inList() const
{
    QStringList holders;
    holders.reserve(m_names.size());
    for (qsizetype i = 0; i < m_names.size(); ++i)
        holders.append(kPlaceholder + QString::number(i));
    return holders.join(QLatin1Char(','));
}

QString AreaScope::clause(const QString &alias) const
{
    if (!m_restricted)
        return QString();
    const QString area = QStringLiteral("COALESCE(") + columnOf(alias, QStringLiteral("F_XQname"))
                         + QStringLiteral(",'')");
    const QString withoutArea = QLatin1Char('(') + area + QStringLiteral(" = '')");
    if (m_names.isEmpty())
        return QStringLiteral(" and ") + withoutArea + QLatin1Char(' ');
    // With alias FY and two names: " and ((COALESCE(FY.F_XQname,'') followed by the nocase() text,
    // in (:areaScope0,:areaScope1)) or (COALESCE(FY.F_XQname,'') = '')) ".
    return QStringLiteral(" and ((") + area + nocase() + QStringLiteral(" in (") + inList()
           + QStringLiteral(")) or ") + withoutArea + QStringLiteral(") ");
}

BoundStatement AreaScope::areaNames() const
{
    BoundStatement s;
    // The (1=1) lets the leading " and" of nameClause attach even when that clause is empty.
    s.append(QStringLiteral("select F_name from T_XQinfo where (1=1) "));
    s.append(nameClause(), binds());
    s.append(QStringLiteral(" order by F_ID"));
    return s;
}

QString AreaScope::nameClause(const QString &alias) const
{
    if (!m_restricted)
        return QString();
    if (m_names.isEmpty())
        return QStringLiteral(" and (1=0) ");
    return QStringLiteral(" and (COALESCE(") + columnOf(alias, QStringLiteral("F_name")) + QStringLiteral(",'')")
           + nocase() + QStringLiteral(" in (") + inList() + QStringLiteral(")) ");
}

bool AreaScope::allows(const QString &area) const
{
    const QString name = area.trimmed();
    if (!m_restricted || name.isEmpty())
        return true;
    for (const QString &allowed : m_names) {
        // Both sides are trimmed and compared without case, so a stored " A " allows area "a".
        if (allowed.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QVariantMap AreaScope::binds() const
{
    QVariantMap values;
    // No binds when unrestricted, matching the empty conditions.
    if (!m_restricted)
        return values;
    for (qsizetype i = 0; i < m_names.size(); ++i)
        values.insert(kPlaceholder + QString::number(i), m_names.at(i));
    return values;
}

void AreaScope::bindTo(QSqlQuery &query) const
{
    const QVariantMap values = binds();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.bindValue(it.key(), it.value());
}
