/*
 * Proposes the next code of a table and the next receipt number of a day by reading the largest
 * existing value and adding one to its numeric tail. nextAfter does the pure text arithmetic.
 * nextCode builds one ordered select that returns only the largest candidate. The receipt path is
 * split in two: billNoLookup builds a union statement over several sources, and nextBillNoFrom
 * scans its rows. That split lets a caller prepare the statement before taking its lock.
 * isIdentifier checks every table and column name that is pasted into SQL text.
 */
#include "app/rules/codenumbering.h"

#include "app/rules/dataservices.h"
#include "app/rules/decimaldigits.h"
#include "db/dialect.h"
#include "db/preparedstatements.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Only ASCII 0 to 9 count, and an empty text is not decimal, so an empty tail or serial is
// rejected.
bool isDecimal(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString lengthOf(const db::Dialect &dialect, const QString &column)
{
    // On PostgreSQL the column is cast to text so that length works whatever its type.
    return dialect.isPostgres() ? QStringLiteral("length(") + column + QStringLiteral("::text)")
                                : QStringLiteral("length(") + column + QLatin1Char(')');
}

QString failureText(const QSqlQuery &query)
{
    const QString text = query.lastError().text().trimmed();
    // This is used when the driver gives no error text of its own.
    return text.isEmpty() ? QStringLiteral("无法读取已有的编号") : text;
}

}  // namespace

QString CodeNumbering::nextAfter(const QString &largest, int width, int prefixLength)
{
    // A width of zero or less acts as 1. With an empty largest and width 3, the result is "00"
    // plus "1", which is "001".
    width = qMax(1, width);
    if (largest.isEmpty())
        return QString(width - 1, QLatin1Char('0')) + QLatin1Char('1');

    QString prefix;
    QString tail;
    // With a fixed prefix length the tail is the rest of the text. When largest is no longer than
    // the prefix, the tail becomes width zeros and the numbering restarts after the prefix.
    if (prefixLength >= 0) {
        prefix = largest.left(prefixLength);
        tail = largest.mid(prefixLength);
        if (tail.isEmpty())
            tail = QString(width, QLatin1Char('0'));
    } else if (largest.size() > width) {
        prefix = largest.left(largest.size() - width);
        tail = largest.right(width);
    } else {
        tail = largest;
    }
    // A tail holding any non-digit gives an empty text, which nextCode reports as a failure.
    if (!isDecimal(tail))
        return QString();
    const QString next = DecimalDigits::increment(tail);
    if (prefixLength < 0 && next.size() > tail.size()) {
        // The tail ran over: digits that end the prefix take the carry, so that
        // 1999 is followed by 2000 and not by a code that sorts oddly.
        qsizetype start = prefix.size();
        // This walks back over the digits that end the prefix. For "A1999" with width 3, the
        // prefix is "A1" and the tail "999" grows to "1000". The walk stops after "A", and "1999"
        // is incremented as one number, giving "A2000".
        while (start > 0 && prefix.at(start - 1) >= QLatin1Char('0') && prefix.at(start - 1) <= QLatin1Char('9'))
            --start;
        // With no digits at the end of the prefix, the grown tail is kept: "A999" gives "A1000".
        if (start < prefix.size())
            return prefix.left(start) + DecimalDigits::increment(prefix.mid(start) + tail);
    }
    return prefix + next;
}

CodeProposal CodeNumbering::nextCode(QSqlDatabase db, const QString &table, int width, const QString &column,
                                     const QString &condition, const QVariantMap &binds)
{
    // Names are pasted into the SQL text, so they must pass isIdentifier; values only ever travel
    // through binds.
    if (!isIdentifier(table) || !isIdentifier(column))
        return CodeProposal::failure(QStringLiteral("无效的表名或列名：%1.%2").arg(table, column));
    width = qMax(1, width);
    const db::Dialect dialect = db::Dialect::of(db);
    // A code of digits only that is shorter than the width ("12" for width 3)
    // is a whole tail too: it is followed by "13", not by a fresh "001".
    QString sql = QStringLiteral("select ") + column + QStringLiteral(" from ") + table + QStringLiteral(" where (")
                  + dialect.endsWithDigits(column, width) + QStringLiteral(" or ") + dialect.onlyDigits(column)
                  + QLatin1Char(')');
    if (!condition.trimmed().isEmpty())
        sql += QStringLiteral(" and (") + condition + QLatin1Char(')');
    // Ordering by length first and then by text makes "1000" rank above "999", which plain text
    // order would put below it. limit 1 returns only that one row.
    sql += QStringLiteral(" order by ") + lengthOf(dialect, column) + QStringLiteral(" desc, ") + column
           + QStringLiteral(" desc limit 1");

    QSqlQuery query(db);
    if (!DataServices::Execute(query, sql, binds))
        return CodeProposal::failure(failureText(query));
    // With no matching row largest is empty, so the first code is proposed, for example "001" for
    // width 3.
    const QString largest = query.next() ? query.value(0).toString() : QString();
    // The default negative prefixLength is used here, so the tail is the last width characters of
    // the code.
    const QString next = nextAfter(largest, width);
    if (next.isEmpty())
        return CodeProposal::failure(QStringLiteral("编号%1的末尾不是数字").arg(largest));
    return CodeProposal::success(next);
}

CodeProposal CodeNumbering::nextBillNo(QSqlDatabase db, const QString &prefix, const QDate &day, int width,
                                       const QString &table, const QString &column)
{
    // The single-source form wraps table and column in one NumberSource with no kind filter.
    return nextBillNo(db, prefix, day, width, {{table, column}});
}

CodeProposal CodeNumbering::nextBillNo(QSqlDatabase db, const QString &prefix, const QDate &day, int width,
                                       const QList<NumberSource> &sources)
{
    const BillNoLookup lookup = billNoLookup(prefix, day, width, sources);
    if (!lookup.error.isEmpty())
        return CodeProposal::failure(lookup.error);
    db::PreparedStatement read(db, lookup.statement);
    if (!read.exec())
        return CodeProposal::failure(failureText(read.query()));
    return nextBillNoFrom(read.query(), lookup);
}

CodeNumbering::BillNoLookup CodeNumbering::billNoLookup(const QString &prefix, const QDate &day, int width,
                                                        const QList<NumberSource> &sources)
{
    BillNoLookup lookup;
    lookup.width = qMax(1, width);
    // The stem is the prefix plus the day as eight digits; the next day's stem is the exclusive
    // upper bound of the range.
    lookup.stem = prefix + day.toString(QStringLiteral("yyyyMMdd"));
    const QString nextStem = prefix + day.addDays(1).toString(QStringLiteral("yyyyMMdd"));
    // The day's numbers lie between its stem and the next day's in any
    // collation, so an index finds them; the largest is chosen here.
    QStringList selects;
    // :from and :to are shared by every select. Kind placeholders are named :k plus the current
    // map size, which starts at 2 and grows with each insert (:k2, :k3, ...), so the names stay
    // unique across sources.
    QVariantMap binds{{QStringLiteral(":from"), lookup.stem}, {QStringLiteral(":to"), nextStem}};
    for (const NumberSource &source : sources) {
        // kindColumn is checked only when kinds are given, since only then is it pasted into the
        // SQL. On a bad name the lookup returns with error set and an empty statement.
        if (!isIdentifier(source.table) || !isIdentifier(source.column)
            || (!source.kinds.isEmpty() && !isIdentifier(source.kindColumn))) {
            lookup.error = QStringLiteral("无效的表名或列名：%1.%2").arg(source.table, source.column);
            return lookup;
        }
        const QString &c = source.column;
        QString select = QStringLiteral("select ") + c + QStringLiteral(" from ") + source.table
                         + QStringLiteral(" where ") + c + QStringLiteral(" >= :from and ") + c + QStringLiteral(" < :to");
        QStringList holders;
        for (const QString &kind : source.kinds) {
            holders << QStringLiteral(":k%1").arg(binds.size());
            binds.insert(holders.last(), kind);
        }
        // With no kinds there is no kind filter, and every row of the day in that source counts.
        if (!holders.isEmpty())
            select += QStringLiteral(" and ") + source.kindColumn + QStringLiteral(" in (") + holders.join(QLatin1Char(','))
                      + QLatin1Char(')');
        selects << select;
    }
    // An empty source list sets an error even though a statement, with empty text, is still
    // stored.
    if (selects.isEmpty())
        lookup.error = QStringLiteral("no numbers to look at");
    lookup.statement = {selects.join(QStringLiteral(" union all ")), binds};
    return lookup;
}

CodeProposal CodeNumbering::nextBillNoFrom(QSqlQuery &read, const BillNoLookup &lookup)
{
    const QString &stem = lookup.stem;
    // The serial is everything after the day's stem; numbers with other text
    // there (typed by hand) are not part of the day's sequence. A longer
    // serial is the larger one: 1000 comes after 999.
    QString largest;
    while (read.next()) {
        const QString code = read.value(0).toString();
        // Rows are checked again in code: only codes that start with the stem, ignoring case, take
        // part.
        if (!code.startsWith(stem, Qt::CaseInsensitive))
            continue;
        const QString serial = code.mid(stem.size());
        // With width 3, serials such as "01" or "12A" are skipped, so short or hand-typed numbers
        // never set the sequence.
        if (serial.size() < lookup.width || !isDecimal(serial))
            continue;
        // Serials are compared by length first and then by text, so between "999" and "1000" the
        // larger is "1000".
        if (serial.size() > largest.size() || (serial.size() == largest.size() && serial > largest))
            largest = serial;
    }
    // An error while stepping through the rows fails the whole proposal instead of proposing from
    // a partial set.
    if (read.lastError().isValid())
        return CodeProposal::failure(failureText(read));
    if (!largest.isEmpty())
        return CodeProposal::success(stem + DecimalDigits::increment(largest));
    // With no usable serial for the day, the first number is the stem plus width-1 zeros and a 1,
    // for example "001".
    return CodeProposal::success(stem + nextAfter(QString(), lookup.width));
}

bool CodeNumbering::isIdentifier(const QString &name)
{
    if (name.isEmpty())
        return false;
    // A leading digit, or any character other than an ASCII letter, digit or underscore, fails the
    // check. Dots, quotes, spaces and non-ASCII letters are therefore refused.
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_');
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}
