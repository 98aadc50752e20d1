/*
 * Rewrites a statement's :name placeholders by scanning the text one character at a time and
 * copying quoted stretches untouched. numbered builds on renamed to turn names into $k, and
 * placeholders runs numbered only to collect the names.
 */
#include "db/boundstatement.h"

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

}  // namespace

QString BoundStatement::renamed(const std::function<QString(const QString &name)> &rename) const
{
    QString out;
    out.reserve(sql.size());
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            out += c;
            if (c == quote)
                quote = QChar();   // a doubled quote closes and opens again: the same
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
            continue;
        }
        // A placeholder starts at a colon followed by a letter or underscore and not preceded by
        // another colon or a name character, so 'a::int' and 'x:y' pass through unchanged.
        const bool starts = c == QLatin1Char(':') && i + 1 < sql.size()
                            && (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_'))
                            && (i == 0 || !(sql.at(i - 1) == QLatin1Char(':') || isNameChar(sql.at(i - 1))));
        if (!starts) {
            out += c;
            continue;
        }
        qsizetype end = i + 1;
        while (end < sql.size() && isNameChar(sql.at(end)))
            ++end;
        out += rename(sql.mid(i, end - i));
        // The loop's ++i then lands on end, the first character after the name.
        i = end - 1;
    }
    return out;
}

QString BoundStatement::numbered(QStringList *names) const
{
    return renamed([names](const QString &name) {
        // A name seen before keeps its number: ':a = :b or :a' becomes '$1 = $2 or $1', with names
        // [:a, :b].
        qsizetype k = names->indexOf(name);
        if (k < 0) {
            names->append(name);
            k = names->size() - 1;
        }
        return QLatin1Char('$') + QString::number(k + 1);
    });
}

QStringList BoundStatement::placeholders() const
{
    QStringList names;
    numbered(&names);
    return names;
}
