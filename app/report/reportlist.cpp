/*
 * Turns the short form of a list report into template bands and converts that form to and from
 * JSON. bands() walks the columns once, placing each column's header cell and data cell side by
 * side from x = 0. It adds a summary band only when there are totals or a summary line, and always
 * adds a page footer. expandInto() merges hand-made bands into the built ones by band type, and
 * extraBands() does the reverse, finding which of a template's bands the list does not build.
 * toJson() leaves out most values equal to a default column's, and fromJson() reads missing keys
 * back as those defaults.
 */
#include "app/report/reportlist.h"

#include <QJsonArray>

namespace {

const QColor kHeaderShade(QStringLiteral("#dfe6ee"));
constexpr double kTitleHeight = 16;
constexpr double kHeaderHeight = 8;
constexpr double kRowHeight = 7.5;
constexpr double kTotalsHeight = 8;
constexpr double kFooterHeight = 9;

// Every cell gets a full frame, and vertical centring is added to the given horizontal alignment;
// y is left at the item's default, so callers set it where a row is not at the band's top.
ReportItem cell(double x, double width, double height, const QString &text, double size,
                Qt::Alignment align)
{
    ReportItem item;
    item.x = x;
    item.width = width;
    item.height = height;
    item.text = text;
    item.fontSize = size;
    item.alignment = align | Qt::AlignVCenter;
    item.frame = ReportItem::FrameAll;
    return item;
}

// A field name becomes a bracketed reference into the master data set, e.g. "qty" gives
// "[frxDBDataSet1.qty]".
QString fieldText(const QString &field)
{
    return QStringLiteral("[frxDBDataSet1.%1]").arg(field);
}

// The row of totals or page totals: a text, a sum or nothing under each column.
QList<ReportItem> totalsRow(const ReportListLayout &list, bool page)
{
    QList<ReportItem> items;
    double x = 0;
    for (const ReportListColumn &column : list.columns) {
        // A sum replaces the column's text only when the column has a field, so a sum flag on a
        // text-only column still prints its total text, which may be empty.
        const bool sum = page ? column.pageSum : column.sum;
        QString text = page ? column.pageTotal : column.total;
        // E.g. a column with field "amount" and sum set gets "[SUM(frxDBDataSet1.amount)]", or
        // PAGESUM in the page footer row.
        if (sum && !column.field.isEmpty())
            text = QStringLiteral("[%1(frxDBDataSet1.%2)]").arg(page ? QStringLiteral("PAGESUM") : QStringLiteral("SUM"),
                                                               column.field);
        ReportItem item = cell(x, column.width, kTotalsHeight, text, 9, column.align);
        item.bold = true;
        // Only sums take the column's display format; a plain total text is printed as written.
        if (sum)
            item.displayFormat = column.format;
        items.append(item);
        // Cells sit edge to edge, so this row lines up with the header and data rows built from
        // the same widths.
        x += column.width;
    }
    return items;
}

// The rule sits 1.5 mm below top and the two texts start at top + 2.5 with height 6, so they end
// at top + 8.5, inside the 9 mm footer. The date fills the left half and the page number the right
// half; [TotalPages] in it is later swapped for a count known only after the last page.
QList<ReportItem> pageFooterItems(double width, double top)
{
    ReportItem line;
    line.kind = ReportItem::Kind::Line;
    line.y = top + 1.5;
    line.width = width;
    line.height = 0;
    line.frameWidth = 0.3;
    ReportItem date;
    date.y = top + 2.5;
    date.width = width / 2;
    date.height = 6;
    date.text = QStringLiteral("打印日期：[Date]");
    date.fontSize = 8.5;
    ReportItem page = date;
    page.x = width / 2;
    page.text = QStringLiteral("第 [Page] 页，共 [TotalPages] 页");
    page.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return {line, date, page};
}

// HCenter is tested before Right, so a value holding both is written as "center"; any other value
// is written as "left".
QString alignName(Qt::Alignment align)
{
    if (align & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (align & Qt::AlignRight)
        return QStringLiteral("right");
    return QStringLiteral("left");
}

// Matching ignores case; an unknown or missing name gives left, the column default, so a left
// alignment that toJson leaves out reads back the same.
Qt::Alignment alignFromName(const QString &name)
{
    if (name.compare(QLatin1String("center"), Qt::CaseInsensitive) == 0)
        return Qt::AlignHCenter;
    if (name.compare(QLatin1String("right"), Qt::CaseInsensitive) == 0)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

}  // namespace

bool ReportListLayout::hasTotals() const
{
    for (const ReportListColumn &column : columns) {
        // A sum flag alone is enough, even on a column without a field, which then prints its
        // total text in the totals row.
        if (column.sum || !column.total.isEmpty())
            return true;
    }
    return false;
}

bool ReportListLayout::hasPageTotals() const
{
    for (const ReportListColumn &column : columns) {
        if (column.pageSum || !column.pageTotal.isEmpty())
            return true;
    }
    return false;
}

QList<ReportBand> ReportList::bands(const ReportListLayout &list, double contentWidth)
{
    QList<ReportBand> bands;
    // A list with no columns builds no bands at all, not even the title.
    if (list.isNull())
        return bands;

    ReportBand title;
    title.type = ReportBand::Type::ReportTitle;
    title.height = kTitleHeight;
    ReportItem caption;
    caption.name = QStringLiteral("memTitle");
    caption.y = 1;
    caption.width = contentWidth;
    caption.height = 11;
    caption.text = list.title;
    caption.fontSize = 18;
    caption.bold = true;
    caption.alignment = Qt::AlignCenter;
    title.items.append(caption);
    bands.append(title);

    ReportBand header;
    header.type = ReportBand::Type::ColumnHeader;
    header.height = kHeaderHeight;
    ReportBand data;
    data.type = ReportBand::Type::MasterData;
    data.height = kRowHeight;
    double x = 0;
    // Header and data cells share x and width, so each header sits straight above its column.
    for (const ReportListColumn &column : list.columns) {
        ReportItem head = cell(x, column.width, kHeaderHeight, column.caption, 9.5, Qt::AlignHCenter);
        head.bold = true;
        head.background = kHeaderShade;
        header.items.append(head);

        const QString text = column.text.isEmpty() ? fieldText(column.field) : column.text;
        ReportItem value = cell(x, column.width, kRowHeight, text, 9, column.align);
        // With -1 the alignment decides: a left-aligned column stretches, and any column not
        // right-aligned wraps; 0 or 1 overrides. E.g. a centred column with both at -1 gets no
        // stretch but does wrap.
        value.stretch = column.stretch < 0 ? column.align == Qt::AlignLeft : column.stretch == 1;
        value.wordWrap = column.wordWrap < 0 ? column.align != Qt::AlignRight : column.wordWrap == 1;
        value.displayFormat = column.format;
        data.items.append(value);
        x += column.width;
    }
    bands.append(header);
    bands.append(data);

    ReportBand summary;
    summary.type = ReportBand::Type::ReportSummary;
    // With totals alone the band is 8 mm high; with the summary line alone the line sits at y 0
    // and the band is 8 mm; with both the line moves to y 8 and the band becomes 16 mm.
    if (list.hasTotals()) {
        summary.items = totalsRow(list, false);
        summary.height = kTotalsHeight;
    }
    if (!list.summary.isEmpty()) {
        ReportItem line = cell(0, contentWidth, kTotalsHeight, list.summary, 9, Qt::AlignRight);
        line.y = summary.items.isEmpty() ? 0 : kTotalsHeight;
        line.bold = true;
        line.frame = ReportItem::FrameTop;
        summary.items.append(line);
        summary.height = line.y + kTotalsHeight;
    }
    // Without totals or a summary line no summary band is added, rather than an empty one.
    if (!summary.items.isEmpty())
        bands.append(summary);

    ReportBand footer;
    footer.type = ReportBand::Type::PageFooter;
    // With page totals the totals row takes the first 8 mm and the date and page texts move down
    // by that much, giving a 17 mm footer instead of 9 mm.
    const double top = list.hasPageTotals() ? kTotalsHeight : 0;
    if (top > 0)
        footer.items = totalsRow(list, true);
    footer.items += pageFooterItems(contentWidth, top);
    footer.height = top + kFooterHeight;
    bands.append(footer);
    return bands;
}

void ReportList::expandInto(ReportTemplate *report, const QList<ReportBand> &extraBands)
{
    QList<ReportBand> bands = ReportList::bands(report->list, report->contentWidth());
    // Each extra band goes before the first band whose type compares greater, or replaces the
    // first band of equal type. Inserted extras take part in later scans, so of two extras with
    // one type only the later one is kept.
    for (const ReportBand &extra : extraBands) {
        int at = 0;
        while (at < bands.size() && bands.at(at).type < extra.type)
            ++at;
        if (at < bands.size() && bands.at(at).type == extra.type)
            bands[at] = extra;
        else
            bands.insert(at, extra);
    }
    // Bands already in report->bands that were not passed as extras are dropped.
    report->bands = bands;
}

bool ReportList::extraBands(const ReportTemplate &report, QList<ReportBand> *extra)
{
    const QList<ReportBand> built = bands(report.list, report.contentWidth());
    // Bands are compared whole, so a built band whose height or any item was changed counts as
    // missing, and extra is left as it was.
    for (const ReportBand &band : built) {
        if (!report.bands.contains(band))
            return false;
    }
    extra->clear();
    // extra gets every template band that differs from all built bands, in the template's order.
    for (const ReportBand &band : report.bands) {
        if (!built.contains(band))
            extra->append(band);
    }
    return true;
}

QJsonObject ReportList::toJson(const ReportListLayout &list)
{
    QJsonArray columns;
    // A default-constructed column to compare against, so the alignment is written only when it
    // differs from the default.
    const ReportListColumn d;
    for (const ReportListColumn &c : list.columns) {
        QJsonObject o;
        o.insert(QStringLiteral("caption"), c.caption);
        if (!c.field.isEmpty())
            o.insert(QStringLiteral("field"), c.field);
        if (!c.text.isEmpty())
            o.insert(QStringLiteral("text"), c.text);
        o.insert(QStringLiteral("width"), c.width);
        if (c.align != d.align)
            o.insert(QStringLiteral("align"), alignName(c.align));
        if (!c.format.isEmpty())
            o.insert(QStringLiteral("format"), c.format);
        if (c.sum)
            o.insert(QStringLiteral("sum"), true);
        if (!c.total.isEmpty())
            o.insert(QStringLiteral("total"), c.total);
        if (c.pageSum)
            o.insert(QStringLiteral("pageSum"), true);
        if (!c.pageTotal.isEmpty())
            o.insert(QStringLiteral("pageTotal"), c.pageTotal);
        // stretch and wordWrap are written as booleans only when set to 0 or 1; -1 is left out, so
        // fromJson keeps -1.
        if (c.stretch >= 0)
            o.insert(QStringLiteral("stretch"), c.stretch == 1);
        if (c.wordWrap >= 0)
            o.insert(QStringLiteral("wordWrap"), c.wordWrap == 1);
        columns.append(o);
    }
    QJsonObject o;
    o.insert(QStringLiteral("title"), list.title);
    o.insert(QStringLiteral("columns"), columns);
    if (!list.summary.isEmpty())
        o.insert(QStringLiteral("summary"), list.summary);
    return o;
}

ReportListLayout ReportList::fromJson(const QJsonObject &object)
{
    ReportListLayout list;
    list.title = object.value(QStringLiteral("title")).toString();
    list.summary = object.value(QStringLiteral("summary")).toString();
    const QJsonArray columns = object.value(QStringLiteral("columns")).toArray();
    for (const QJsonValue &value : columns) {
        // An entry that is not an object reads as an empty object and still adds a column with
        // default values.
        const QJsonObject o = value.toObject();
        ReportListColumn c;
        c.caption = o.value(QStringLiteral("caption")).toString();
        c.field = o.value(QStringLiteral("field")).toString();
        c.text = o.value(QStringLiteral("text")).toString();
        // A missing or non-numeric width keeps the default of 20.
        c.width = o.value(QStringLiteral("width")).toDouble(c.width);
        c.align = alignFromName(o.value(QStringLiteral("align")).toString());
        c.format = o.value(QStringLiteral("format")).toString();
        c.sum = o.value(QStringLiteral("sum")).toBool(false);
        c.total = o.value(QStringLiteral("total")).toString();
        c.pageSum = o.value(QStringLiteral("pageSum")).toBool(false);
        c.pageTotal = o.value(QStringLiteral("pageTotal")).toString();
        if (o.contains(QStringLiteral("stretch")))
            c.stretch = o.value(QStringLiteral("stretch")).toBool() ? 1 : 0;
        if (o.contains(QStringLiteral("wordWrap")))
            c.wordWrap = o.value(QStringLiteral("wordWrap")).toBool() ? 1 : 0;
        list.columns.append(c);
    }
    return list;
}
