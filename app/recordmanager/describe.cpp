/*
 * Builds the description structs that window descriptions are written with, turning each C-string
 * argument into a QString: column, widget and code-list names read as Latin-1, captions read as
 * UTF-8. Each builder fills a default-constructed struct. The wrappers (computed, titled, summed)
 * take a finished struct by value and return it with extra members set, so they can be nested
 * around field or column.
 */
#include "app/recordmanager/describe.h"

namespace describe {

FieldDef field(const char *column, const char *caption, const char *widget, Editor editor, const char *source,
               FieldFlags flags)
{
    FieldDef f;
    f.column = QString::fromLatin1(column);
    f.caption = QString::fromUtf8(caption);
    f.widgetName = QString::fromLatin1(widget);
    f.editor = editor;
    f.source = QString::fromLatin1(source);
    f.flags = flags;
    return f;
}

FieldDef field(const char *column, const char *caption, const char *widget, Editor editor, FieldFlags flags)
{
    // The overload without a source passes an empty one, so both overloads fill the same members.
    return field(column, caption, widget, editor, "", flags);
}

FieldDef computed(FieldDef f, const QStringList &from, std::function<QVariant(const RecordForm &)> compute)
{
    f.computedFrom = from;
    f.compute = std::move(compute);
    return f;
}

GridColumn column(const char *fieldName, const char *caption, int width)
{
    GridColumn c;
    c.fieldName = QString::fromLatin1(fieldName);
    c.caption = QString::fromUtf8(caption);
    c.width = width;
    return c;
}

FilterDef filter(const char *caption, const char *column, ClauseBuilder::Match match, const char *codeList)
{
    return {QString::fromUtf8(caption), QString::fromLatin1(column), match, QString::fromLatin1(codeList)};
}

CriterionDef criterion(CriterionDef::Kind kind, const char *caption, const char *column, const char *widget,
                       ClauseBuilder::Match match, const char *source)
{
    CriterionDef c;
    c.kind = kind;
    c.caption = QString::fromUtf8(caption);
    c.column = QString::fromLatin1(column);
    c.widgetName = QString::fromLatin1(widget);
    c.match = match;
    // The one source argument lands in codeList, read as Latin-1, for a CodeList criterion, and in
    // source, read as UTF-8, for any other kind.
    if (kind == CriterionDef::CodeList)
        c.codeList = QString::fromLatin1(source);
    else
        c.source = QString::fromUtf8(source);
    return c;
}

QList<CriterionDef> dateRange(const char *caption, const char *column)
{
    CriterionDef from = criterion(CriterionDef::DateFrom, caption, column, "dtpFromDate");
    from.tickName = QStringLiteral("cbFromDate");
    // Only the lower bound carries the caller's caption; the upper bound's caption is fixed. Both
    // keep criterion's default Contains match.
    CriterionDef to = criterion(CriterionDef::DateTo, "至", column, "dtptoDate");
    to.tickName = QStringLiteral("cbToDate");
    return {from, to};
}

GridColumn titled(GridColumn c)
{
    c.footerType = GridColumn::FooterText;
    c.footerText = QStringLiteral("合  计");
    return c;
}

GridColumn summed(GridColumn c)
{
    c.footerType = GridColumn::FooterSum;
    return c;
}

}  // namespace describe
