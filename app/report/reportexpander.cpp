/*
 * Expands the bracketed expressions in a text object's text into printed values, using a
 * ReportContext for rows, page and variables. expand copies plain text as it is, turns a doubled
 * opening bracket into a literal one, and hands each bracketed expression to evaluate. evaluate
 * tries the fixed names, then Sum and Count aggregates with an optional Page prefix for page
 * totals, then set.field references, then the report's variables; anything unknown prints as empty
 * text. formatValue shapes each result, spelling amounts out for the role "words", mapping the
 * other roles to formats through notation, and formatting numbers and numeric text with
 * formatNumber.
 */
#include "app/report/reportexpander.h"

#include "app/rules/cellvalue.h"
#include "app/rules/moneyinwords.h"
#include "app/datamodule.h"
#include "app/rules/numberformat.h"
#include "app/report/reportdataset.h"

namespace {

enum class SetKind { None, Master, Detail };

SetKind setKind(const QString &name)
{
    // Case and surrounding spaces are ignored; each data set answers to three names, and any other
    // name is not a data set.
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("frxdbdataset1") || n == QLatin1String("frxdm")
        || n == QLatin1String("master"))
        return SetKind::Master;
    if (n == QLatin1String("frxdbdataset2") || n == QLatin1String("frxdd")
        || n == QLatin1String("detail"))
        return SetKind::Detail;
    return SetKind::None;
}

QString unquote(QString s)
{
    s = s.trimmed();
    // Only a pair of double quotes around the whole field is stripped, so set."Name" and set.Name
    // reach the same field; a lone quote stays.
    if (s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"')))
        s = s.mid(1, s.size() - 2);
    return s.trimmed();
}

// "set.field" split at the first dot; false when the set is not a data set.
bool splitField(const QString &expression, SetKind *kind, QString *field)
{
    const int dot = expression.indexOf(QLatin1Char('.'));
    // A missing dot or a dot in first place leaves no set name, so the expression is not a field
    // reference.
    if (dot <= 0)
        return false;
    *kind = setKind(expression.left(dot));
    *field = unquote(expression.mid(dot + 1));
    return *kind != SetKind::None;
}

const ReportDataSet *dataSet(const ReportContext &context, SetKind kind)
{
    return kind == SetKind::Master ? context.master : context.detail;
}

QList<int> aggregateRows(const ReportContext &context, SetKind kind, bool page)
{
    // Page totals run over the rows placed on the current page so far.
    if (page)
        return kind == SetKind::Master ? context.pageMasterRows : context.pageDetailRows;
    // Inside a detail group, detail sums cover only that master row's rows; elsewhere every row of
    // the set counts, and a missing set gives none.
    if (kind == SetKind::Detail && context.inDetailGroup)
        return context.detailGroup;
    QList<int> rows;
    const ReportDataSet *set = dataSet(context, kind);
    const int count = set ? set->rowCount() : 0;
    for (int r = 0; r < count; ++r)
        rows.append(r);
    return rows;
}

}  // namespace

QVariantMap ReportExpander::foldVariables(const QVariantMap &variables)
{
    QVariantMap folded;
    // Keys are lower-cased to match evaluate, which looks variables up by the lower-cased
    // expression; of two keys differing only in case, the one later in the map's order wins.
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        folded.insert(it.key().toLower(), it.value());
    return folded;
}

QString ReportExpander::notation(const QString &displayFormat)
{
    const QString role = displayFormat.trimmed().toLower();
    // The formats are read from dmData() on each call, so a change of display settings shows in
    // the next printout.
    if (role == QLatin1String("amount"))
        return dmData().AmountFormat();
    if (role == QLatin1String("price"))
        return dmData().PriceFormat();
    if (role == QLatin1String("total"))
        return dmData().TotalFormat();
    return displayFormat;
}

QString ReportExpander::formatValue(const QVariant &value, const QString &roleOrFormat)
{
    // Invalid and null values print as nothing.
    if (!value.isValid() || value.isNull())
        return {};
    // "words": the amount in capital numerals, as receipts write it out.
    if (roleOrFormat.trimmed().compare(QLatin1String("words"), Qt::CaseInsensitive) == 0) {
        bool ok = false;
        // A numeric value is used as it stands; text is parsed, and text that is not a number
        // prints unchanged.
        const double number = CellValue::isNumeric(value) ? value.toDouble() : CellValue::text(value).toDouble(&ok);
        return CellValue::isNumeric(value) || ok ? MoneyInWords::format(number) : CellValue::text(value);
    }
    const QString displayFormat = notation(roleOrFormat);
    if (CellValue::isNumeric(value)) {
        if (!displayFormat.trimmed().isEmpty())
            return formatNumber(value.toDouble(), displayFormat);
        // A number without a format prints as QVariant's own text.
        return value.toString();
    }
    const QString text = CellValue::text(value);
    if (CellValue::isEmptyDate(text))
        return {};
    // Numeric text gets the display format too, so a number stored as text prints like a number.
    if (!displayFormat.trimmed().isEmpty()) {
        bool ok = false;
        const double number = text.trimmed().toDouble(&ok);
        if (ok)
            return formatNumber(number, displayFormat);
    }
    return text;
}

QString ReportExpander::expand(const QString &text, const ReportContext &context,
                               const QString &displayFormat)
{
    QString out;
    out.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('[')) {
            out += c;
            ++i;
            continue;
        }
        // A doubled bracket prints one bracket and evaluates nothing; a lone closing bracket is
        // copied as ordinary text.
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('[')) {
            out += QLatin1Char('[');
            i += 2;
            continue;
        }
        const int close = text.indexOf(QLatin1Char(']'), i + 1);
        // An unclosed bracket leaves the rest of the text as it is, bracket included.
        if (close < 0) {
            out += text.mid(i);
            break;
        }
        // "Page [Page] of [TotalPages]" on page 2 becomes "Page 2 of " followed by
        // context.totalPages.
        out += evaluate(text.mid(i + 1, close - i - 1), context, displayFormat);
        i = close + 1;
    }
    return out;
}

QString ReportExpander::evaluate(const QString &expression, const ReportContext &context,
                                 const QString &displayFormat)
{
    const QString e = expression.trimmed();
    const QString lower = e.toLower();

    // The fixed names are matched regardless of case and checked first, so a variable named page
    // or date is never reached.
    if (lower == QLatin1String("page"))
        return QString::number(context.page);
    if (lower == QLatin1String("totalpages"))
        return context.totalPages;
    if (lower == QLatin1String("date"))
        return context.today.toString(QStringLiteral("yyyy-MM-dd"));
    if (lower == QLatin1String("time"))
        return context.now.toString(QStringLiteral("HH:mm:ss"));
    if (lower == QLatin1String("line"))
        return QString::number(context.line);

    // A Page prefix turns an aggregate into a page total: pagesum(detail.qty) sums over
    // pageDetailRows instead of the whole group.
    const bool page = lower.startsWith(QLatin1String("page"));
    const QString function = page ? lower.mid(4) : lower;
    const bool isSum = function.startsWith(QLatin1String("sum(")) && function.endsWith(QLatin1Char(')'));
    const bool isCount = function.startsWith(QLatin1String("count(")) && function.endsWith(QLatin1Char(')'));
    if (isSum || isCount) {
        // The argument is cut from the original-case expression, between its first opening bracket
        // and the final character, so field names keep their case.
        const QString inner = e.mid(e.indexOf(QLatin1Char('(')) + 1).chopped(1).trimmed();
        SetKind kind = setKind(inner);
        QString field;
        // The argument is either a bare set name or set.field; anything else prints as nothing.
        if (kind == SetKind::None && !splitField(inner, &kind, &field))
            return {};
        const QList<int> rows = aggregateRows(context, kind, page);
        // Count only counts the rows; no field is read.
        if (isCount)
            return QString::number(rows.size());
        const ReportDataSet *set = dataSet(context, kind);
        const int column = set ? set->fieldIndex(field) : -1;
        double sum = 0;
        for (int r : rows)
            sum += set->value(r, column).toDouble();
        // The sum is formatted like a stored number, with the object's display format or role.
        return formatValue(QVariant(sum), displayFormat);
    }

    SetKind kind = SetKind::None;
    QString field;
    if (splitField(e, &kind, &field)) {
        const ReportDataSet *set = dataSet(context, kind);
        if (!set)
            return {};
        // Master fields read the current master row, detail fields the current detail row.
        const int row = kind == SetKind::Master ? context.masterRow : context.detailRow;
        return formatValue(set->value(row, field), displayFormat);
    }

    const auto it = context.variables.constFind(lower);
    if (it != context.variables.cend())
        return formatValue(it.value(), displayFormat);
    return {};
}
