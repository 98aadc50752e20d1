/*
 * Lays a report out one page at a time from a ReportCursor that marks where the data stands: the
 * title, a master row, a detail header, row or footer, or the summary. layPage puts the title on
 * the first page only, then the page and column headers, then bands in cursor order until one does
 * not fit or a page break is pending, then the page footer in the space reserved at the bottom,
 * and returns the cursor the next page starts from. Before each band, enter points the shared
 * ReportContext at the rows that band shows; headers and footers save and restore it. Without a
 * page to fill, layout only advances the position and cursor.
 */
#include "app/report/reportlayout.h"

#include "app/report/reportengine.h"

namespace {

// Overflows and growths of up to 0.05 mm are ignored, so rounding alone never pushes a band onto
// the next page.
constexpr double kTolerance = 0.05;

bool isHeader(ReportBand::Type type)
{
    // Headers are placed whatever space is left and never mark the page as holding data.
    return type == ReportBand::Type::PageHeader || type == ReportBand::Type::ColumnHeader;
}

}  // namespace

QString ReportLayout::totalPagesToken()
{
    // [TotalPages] expands to this token during layout; ReportEngine replaces it with the page
    // count once all pages exist.
    return QStringLiteral("\uE000\uE001\uE000");
}

ReportLayout::ReportLayout(const ReportTemplate &report, const ReportData &data)
    : m_report(report), m_data(data), m_master(data.master), m_detail(data.detail),
      m_pageLayout(report.pageLayout())
{
    // The bottom limit is the paper height less the bottom margin and the page footer: 297 mm A4
    // with a 10 mm margin and a 15 mm footer leaves content up to 272 mm.
    const QRectF paper = m_pageLayout.fullRect(QPageLayout::Millimeter);
    m_left = report.margins.left();
    m_top = report.margins.top();
    m_bottom = paper.height() - report.margins.bottom();
    if (const ReportBand *footer = report.band(ReportBand::Type::PageFooter))
        m_bottom -= footer->height;
    // The context points at the layout's own copies of the data sets, so the pointers last as long
    // as the layout.
    m_context.master = &m_master;
    m_context.detail = &m_detail;
    m_context.variables = ReportExpander::foldVariables(data.variables);
    m_context.totalPages = totalPagesToken();
    // Override texts are keyed in lower case so textOf matches object names regardless of case.
    for (auto it = data.objectTexts.cbegin(); it != data.objectTexts.cend(); ++it)
        m_objectTexts.insert(it.key().toLower(), it.value());
    // Master rows are walked only when the template has a master band and the data a master set;
    // the same holds for detail rows.
    m_masterMode = report.band(ReportBand::Type::MasterData) && !m_master.isNull();
    m_detailMode = report.band(ReportBand::Type::DetailData) && !m_detail.isNull();
}

ReportCursor ReportLayout::layPage(int index, const ReportCursor &start, ReportDocument::Page *page)
{
    m_page = page;
    // A null page only finds where the page ends: positions and cursor advance, but nothing is
    // collected and no page footer is placed.
    m_collect = page != nullptr;
    m_context.page = index + 1;
    // Page totals restart on each page.
    m_context.pageMasterRows.clear();
    m_context.pageDetailRows.clear();
    m_y = m_top;
    m_pageHasData = false;
    m_breakPending = false;

    ReportCursor cursor = start;
    // Only a cursor still at Title places the report title, so it appears once, above the first
    // page's headers.
    if (cursor.stage == ReportCursor::Title) {
        enter(cursor);
        place(ReportBand::Type::ReportTitle);
        cursor = next(cursor);
    }
    placePageHeaders();
    while (cursor.stage != ReportCursor::End) {
        enter(cursor);
        // The cursor is not advanced past a band that does not fit, so that band starts the next
        // page.
        if (!place(bandOf(cursor)))
            break;
        cursor = next(cursor);
    }
    placePageFooter();
    m_page = nullptr;
    return cursor;
}

ReportBand::Type ReportLayout::bandOf(const ReportCursor &cursor) const
{
    switch (cursor.stage) {
    case ReportCursor::Title:
        return ReportBand::Type::ReportTitle;
    case ReportCursor::MasterBand:
        return ReportBand::Type::MasterData;
    case ReportCursor::DetailHeader:
        return ReportBand::Type::DetailHeader;
    case ReportCursor::DetailRow:
        return ReportBand::Type::DetailData;
    case ReportCursor::DetailFooter:
        return ReportBand::Type::DetailFooter;
    case ReportCursor::Summary:
    case ReportCursor::End:
        break;
    }
    // Summary and End both give the summary band; End never gets here, as the loop stops first.
    return ReportBand::Type::ReportSummary;
}

ReportCursor ReportLayout::next(const ReportCursor &cursor)
{
    ReportCursor n = cursor;
    const int rows = m_master.rowCount();
    // Moves to the next master row, or to the summary after the last row or when master mode is
    // off; afterMaster(-1) starts at row 0.
    auto afterMaster = [&](int row) {
        if (m_masterMode && row + 1 < rows) {
            n.stage = ReportCursor::MasterBand;
            n.master = row + 1;
            n.detail = 0;
        } else {
            n.stage = ReportCursor::Summary;
        }
    };
    switch (cursor.stage) {
    case ReportCursor::Title:
        if (m_masterMode)
            afterMaster(-1);
        else if (m_detailMode)
            n = {ReportCursor::DetailHeader, -1, 0};
        else
            n.stage = ReportCursor::Summary;
        break;
    case ReportCursor::MasterBand:
        if (m_detailMode)
            n.stage = ReportCursor::DetailHeader;
        else
            afterMaster(cursor.master);
        break;
    case ReportCursor::DetailHeader:
        // An empty detail group goes straight from its header to its footer.
        n.stage = detailRowsFor(cursor.master).isEmpty() ? ReportCursor::DetailFooter : ReportCursor::DetailRow;
        n.detail = 0;
        break;
    case ReportCursor::DetailRow:
        if (cursor.detail + 1 < detailRowsFor(cursor.master).size())
            n.detail = cursor.detail + 1;
        else
            n.stage = ReportCursor::DetailFooter;
        break;
    case ReportCursor::DetailFooter:
        // Master -1's footer closes the only detail group, so the summary follows.
        if (cursor.master >= 0)
            afterMaster(cursor.master);
        else
            n.stage = ReportCursor::Summary;
        break;
    case ReportCursor::Summary:
    case ReportCursor::End:
        n.stage = ReportCursor::End;
        break;
    }
    return n;
}

// Sets the rows that the fields of the cursor's band show.
void ReportLayout::enter(const ReportCursor &cursor)
{
    switch (cursor.stage) {
    case ReportCursor::Title:
    case ReportCursor::Summary:
    case ReportCursor::End:
        // Bands outside the data show the window's current master row.
        resetToCurrentRows();
        return;
    case ReportCursor::MasterBand:
        m_context.masterRow = cursor.master;
        m_context.line = cursor.master + 1;
        m_context.inDetailGroup = false;
        m_context.detailGroup.clear();
        return;
    case ReportCursor::DetailHeader:
    case ReportCursor::DetailRow:
    case ReportCursor::DetailFooter:
        break;
    }
    const QList<int> &rows = detailRowsFor(cursor.master);
    // Master -1 reads master fields from the window's current master row.
    m_context.masterRow = cursor.master >= 0 ? cursor.master : m_data.masterCurrentRow;
    m_context.inDetailGroup = true;
    m_context.detailGroup = rows;
    if (cursor.stage == ReportCursor::DetailHeader) {
        // The header shows the group's first row and the footer its last; line is 0 for the header
        // and the row count for the footer, e.g. 3 for a group of three.
        m_context.detailRow = rows.isEmpty() ? 0 : rows.first();
        m_context.line = 0;
    } else if (cursor.stage == ReportCursor::DetailRow) {
        m_context.detailRow = rows.value(cursor.detail);
        m_context.line = cursor.detail + 1;
    } else {
        m_context.detailRow = rows.isEmpty() ? 0 : rows.last();
        m_context.line = int(rows.size());
    }
}

// The detail rows printed under a master row (-1: every detail row). With
// key fields the handed-in rows are indexed once; a window that re-queries
// its detail set per master row is asked to do so.
const QList<int> &ReportLayout::detailRowsFor(int masterRow)
{
    // Repeated calls for the same master row return the cached group without asking the window
    // again.
    if (masterRow == m_groupRow)
        return m_group;
    m_groupRow = masterRow;
    m_group.clear();
    const bool linked = masterRow >= 0 && !m_data.masterKeyField.isEmpty() && !m_data.detailKeyField.isEmpty();
    if (masterRow >= 0 && m_data.masterRowChanged) {
        // The window moves its detail set to this master row; the set is then refreshed and the
        // key index dropped.
        m_data.masterRowChanged(masterRow);
        m_detail.refresh();
        m_indexed = false;
    }
    // Without key fields, every detail row belongs to each master row.
    if (!linked) {
        for (int r = 0; r < m_detail.rowCount(); ++r)
            m_group.append(r);
        return m_group;
    }
    // The key index is built once for a fixed detail set, but rebuilt for every master row when
    // the window re-queries its detail set.
    if (!m_indexed || m_data.masterRowChanged) {
        m_detailIndex.clear();
        const int column = m_detail.fieldIndex(m_data.detailKeyField);
        for (int r = 0; r < m_detail.rowCount(); ++r)
            m_detailIndex[m_detail.value(r, column).toString().trimmed()].append(r);
        m_indexed = true;
    }
    // Keys are compared as trimmed text, so "12" and " 12 " match; a master row without detail
    // rows gets an empty group.
    m_group = m_detailIndex.value(m_master.value(masterRow, m_data.masterKeyField).toString().trimmed());
    return m_group;
}

void ReportLayout::resetToCurrentRows()
{
    m_context.masterRow = m_data.masterCurrentRow;
    m_context.detailRow = 0;
    m_context.inDetailGroup = false;
    m_context.detailGroup.clear();
    m_context.line = 0;
}

void ReportLayout::placePageHeaders()
{
    // Headers show the current rows, not the row being laid out; restoring the context lets the
    // data bands carry on where they were.
    const ReportContext saved = m_context;
    resetToCurrentRows();
    place(ReportBand::Type::PageHeader);
    place(ReportBand::Type::ColumnHeader);
    m_context = saved;
    // Headers do not count as data, so the first data band of a page is always placed, even one
    // taller than the page.
    m_pageHasData = false;
}

void ReportLayout::placePageFooter()
{
    const ReportBand *footer = m_report.band(ReportBand::Type::PageFooter);
    // No footer is placed while only measuring.
    if (!footer || !m_collect)
        return;
    const ReportContext saved = m_context;
    resetToCurrentRows();
    placeAt(*footer, m_bottom);
    m_context = saved;
}

// Places the band where the page stands; false when it belongs on the next
// page (it does not fit, or the band before it ends its page).
bool ReportLayout::place(ReportBand::Type type)
{
    const ReportBand *band = m_report.band(type);
    if (!band)
        return true;
    const bool isData = !isHeader(type);
    // A data band with pageBreakAfter makes the next data band wait for a new page.
    if (isData && m_breakPending)
        return false;
    // With m_y at 260 mm, a 15 mm band and the limit at 272 mm, 275 > 272.05, so the band moves to
    // the next page.
    if (isData && m_pageHasData && m_y + prepare(*band, nullptr) > m_bottom + kTolerance)
        return false;
    placeAt(*band, m_y);
    if (isData) {
        m_pageHasData = true;
        m_breakPending = band->pageBreakAfter;
        // Each placed master or detail row is recorded for the page totals.
        if (type == ReportBand::Type::MasterData)
            m_context.pageMasterRows.append(m_context.masterRow);
        else if (type == ReportBand::Type::DetailData)
            m_context.pageDetailRows.append(m_context.detailRow);
    }
    return true;
}

void ReportLayout::placeAt(const ReportBand &band, double y)
{
    // While only measuring, the position just moves down by the band's height.
    if (!m_collect) {
        m_y = y + prepare(band, nullptr);
        return;
    }
    QList<ReportDocument::Placed> items;
    const double height = prepare(band, &items);
    for (ReportDocument::Placed &placed : items) {
        // Objects move from band-relative positions to paper positions: across by the left margin,
        // down by the band's y.
        placed.rect.translate(m_left, y);
        m_page->append(placed);
    }
    m_y = y + height;
}

QString ReportLayout::textOf(const ReportItem &item) const
{
    // An object whose name has an override text prints that text instead of expanding its own.
    if (!item.name.isEmpty()) {
        const auto it = m_objectTexts.constFind(item.name.toLower());
        if (it != m_objectTexts.cend())
            return it.value();
    }
    return ReportExpander::expand(item.text, m_context, item.displayFormat);
}

// The band's height once its stretching objects grew with their texts; out,
// when given, receives the objects placed relative to the band. Without out
// only the texts of stretching objects are expanded.
double ReportLayout::prepare(const ReportBand &band, QList<ReportDocument::Placed> *out) const
{
    double grow = 0;
    QList<double> needed;
    for (const ReportItem &item : band.items) {
        const bool measured = item.stretch && item.kind == ReportItem::Kind::Text;
        QString text;
        // Texts are expanded only when the object is placed or must be measured, which keeps
        // measuring-only passes cheap.
        if (item.kind == ReportItem::Kind::Text && (out || measured))
            text = textOf(item);
        double height = item.height;
        if (measured && !text.isEmpty()) {
            // The text gets the object width less padding on both sides, and its height gets one
            // padding added: 8 mm of text in a 6 mm object needs 9 mm.
            const double inner = item.width - 2 * ReportDocument::kPadding;
            height = qMax(height, ReportEngine::textHeight(item, inner, text) + ReportDocument::kPadding);
            // An object at y 2 needing 9 mm in a 6 mm band grows the band by 5 mm.
            grow = qMax(grow, item.y + height - band.height);
        }
        if (out) {
            ReportDocument::Placed placed;
            placed.style = item;
            placed.rect = QRectF(item.x, item.y, item.width, item.height);
            placed.text = text;
            out->append(placed);
            needed.append(height);
        }
    }
    // Growth within the tolerance is dropped.
    if (grow <= kTolerance)
        grow = 0;
    if (!out)
        return band.height + grow;
    for (int i = 0; i < out->size(); ++i) {
        ReportDocument::Placed &placed = (*out)[i];
        const ReportItem &item = placed.style;
        // Objects reaching the band's bottom stretch with it so a row's cells line up; flat lines
        // at the bottom move down instead, and other objects take their own needed height.
        const bool reachesBottom = item.y + item.height >= band.height - kTolerance;
        if (item.kind == ReportItem::Kind::Line && item.height <= kTolerance) {
            if (reachesBottom)
                placed.rect.translate(0, grow);
        } else if (reachesBottom) {
            placed.rect.setHeight(item.height + grow);
        } else {
            placed.rect.setHeight(needed.at(i));
        }
    }
    return band.height + grow;
}
