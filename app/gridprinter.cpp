/*
 * Lays a grid out as report pages, measured in millimetres. GridPages copies the printer's
 * settings and grid, picks the visible columns and their widths, and finds page breaks only as far
 * as asked, storing just the first row index of each page. Every page repeats the optional page
 * header and the column titles, and the first page also carries the title lines. When any column
 * has a footer, the footer row is handled as one extra row after the data. pages() hands this
 * source out for step-by-step use, while layout() paginates to the end and collects every page.
 */
#include "app/gridprinter.h"

#include "app/grid/gridmodel.h"
#include "app/report/reportengine.h"
#include "app/report/reportpages.h"

#include <climits>
#include <memory>

#include <optional>

namespace {

// 96 pixels per inch and 25.4 mm per inch: a 100-pixel column is about 26.5 mm wide.
constexpr double kMmPerPixel = 25.4 / 96.0;
// Fixed heights in mm: a row that does not wrap, each outer title line, the main title line, the
// page header band, and the band kept free at the page bottom for the page number.
constexpr double kRowHeight = 6.5;
constexpr double kTitleLine = 6;
constexpr double kTitleMain = 10;
constexpr double kPageHeader = 7;
constexpr double kPageFooter = 8;
const QColor kHeaderFill(0xdf, 0xe6, 0xee);

// Column alignment codes: 1 centres, 2 aligns right, any other value aligns left; the text is
// always centred vertically.
Qt::Alignment alignmentOf(int code)
{
    switch (code) {
    case 1:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case 2:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// One printed line of cells, holding one text and one alignment per visible column in page order.
struct Row {
    QStringList texts;
    QList<Qt::Alignment> alignments;
    bool bold = false;
};

ReportItem textStyle(double size, Qt::Alignment horizontal, bool bold = false)
{
    ReportItem style;
    style.fontSize = size;
    style.bold = bold;
    style.alignment = horizontal | Qt::AlignVCenter;
    return style;
}

}  // namespace

// The grid's pages, found as far as they are needed: finding the page breaks
// measures the rows and keeps only the first row of every page, and a page
// is placed whenever it is wanted. A list of any length shows its first page
// at once and holds the memory of one page.
class GridPages : public ReportPageSource {
public:
    GridPages(const GridPrinter &printer, const QPageLayout &page)
        : m_printer(printer), m_grid(printer.grid()), m_page(page), m_body(page.paintRect(QPageLayout::Millimeter))
    {
        // Rows may reach only down to m_bottom; the last kPageFooter mm hold the page number and
        // the footer text.
        m_bottom = m_body.bottom() - kPageFooter;
        // Visible columns, scaled to the page width.
        for (int c = 0; c < m_grid.columns.size(); ++c) {
            if (!m_grid.columns.at(c).visible)
                continue;
            m_columns << c;
            // The width floors at 1 px, so a column with a zero or negative width still gets a
            // narrow cell.
            m_widths << qMax(1, m_grid.columns.at(c).width) * kMmPerPixel;
        }
        // Scaling keeps the proportions: a natural 300 mm on a 190 mm body multiplies every width
        // by 190/300, about 0.63. Without fitToPageWidth, the columns keep their natural widths
        // even when these are wider than the body.
        const double natural = printer.naturalWidth();
        const double available = m_body.width();
        if (printer.fitToPageWidth && natural > 0) {
            for (double &w : m_widths)
                w *= available / natural;
        }
        // Only StretchToText measures text; in FitColumnWidths mode every data row gets the fixed
        // kRowHeight.
        m_wrap = printer.rowHeights == GridPrinter::RowHeights::StretchToText;
        m_captions.bold = true;
        for (int c : std::as_const(m_columns)) {
            m_captions.texts << m_grid.columns.at(c).caption;
            m_captions.alignments << (Qt::AlignHCenter | Qt::AlignVCenter);
        }
        m_footer = footerRow();
        // The footer row, if there is one, takes index rows.size(), so pagination and rowAt treat
        // it like any data row.
        m_rowCount = int(m_grid.rows.size()) + (m_footer ? 1 : 0);
        // Page 0 always starts at row 0, so pageCount is at least 1, even for an empty grid.
        m_starts << 0;
    }

    QPageLayout pageLayout() const override { return m_page; }
    int pageCount() const override { return int(m_starts.size()); }
    bool isComplete() const override { return m_complete; }

    // Finds up to pages more page starts and returns whether the last page is known. Each step
    // asks rowsOnPage how many rows fit from the latest start, and reaching m_rowCount marks the
    // list complete instead of adding a start. With 50 rows and 20 rows per page, the starts are
    // 0, 20 and 40, and then 40 + 10 = 50 completes.
    bool paginate(int pages) override
    {
        int found = 0;
        while (!m_complete && found < pages) {
            const int first = m_starts.last();
            const int next = first + rowsOnPage(int(m_starts.size()) - 1, first);
            if (next >= m_rowCount) {
                m_complete = true;
            } else {
                m_starts << next;
                ++found;
            }
        }
        return m_complete;
    }

    ReportDocument::Page page(int index) override
    {
        // Paginates until the page after index is known, or the list ends, so this page's last row
        // is fixed before anything is placed.
        while (!m_complete && index + 1 >= m_starts.size())
            paginate(1);
        if (index < 0 || index >= m_starts.size())
            return {};
        ReportDocument::Page page;
        const int first = m_starts.at(index);
        // The last page runs to m_rowCount, so it includes the footer row.
        const int end = index + 1 < m_starts.size() ? m_starts.at(index + 1) : m_rowCount;
        double y = placeTop(&page, index);
        for (int r = first; r < end; ++r) {
            const Row row = rowAt(r);
            const double height = rowHeight(row);
            placeRow(&page, row, y, height, false);
            y += height;
        }
        const QRectF line(m_body.left(), m_bottom + 2, m_body.width(), kPageFooter - 2);
        // Until pagination is complete the total prints as "?", so a page placed early shows an
        // unknown total.
        const QString total = m_complete ? QString::number(m_starts.size()) : QStringLiteral("?");
        place(&page, textStyle(8.5, Qt::AlignHCenter), line, QStringLiteral("第 %1 页，共 %2 页").arg(index + 1).arg(total));
        // The page number, centred, and the footer text, aligned right, share one band rectangle.
        if (!m_printer.pageFooterRight.trimmed().isEmpty())
            place(&page, textStyle(8.5, Qt::AlignRight), line, m_printer.pageFooterRight);
        return page;
    }

private:
    // The rows that fit on a page starting at first; at least one, so that a
    // row taller than a page still gets printed.
    int rowsOnPage(int index, int first)
    {
        // With a null page, placeTop only measures and returns the y where this page's rows begin.
        const double top = placeTop(nullptr, index);
        double y = top;
        int r = first;
        while (r < m_rowCount) {
            const double height = rowHeight(rowAt(r));
            // A row that would cross m_bottom ends the page, unless it is the first row on the
            // page (y still at top), which guarantees progress. The 0.01 mm allows for rounding.
            if (y + height > m_bottom + 0.01 && y > top + 0.01)
                break;
            y += height;
            ++r;
        }
        return r - first;
    }

    // Page header, title (first page) and column titles; where the rows begin.
    double placeTop(ReportDocument::Page *page, int index)
    {
        // Runs once to measure, from rowsOnPage, and once to place, from page(); both runs take
        // the same steps, so the start measured for the rows matches where they are placed.
        double y = m_body.top();
        if (!m_printer.pageHeaderLeft.trimmed().isEmpty()) {
            place(page, textStyle(9, Qt::AlignLeft), QRectF(m_body.left(), y, m_body.width(), kPageHeader - 1),
                  m_printer.pageHeaderLeft);
            y += kPageHeader;
        }
        if (index == 0) {
            for (int i = 0; i < m_printer.title.size(); ++i) {
                const bool main = i == 1;
                const double height = main ? kTitleMain : kTitleLine;
                place(page, textStyle(main ? 15 : 10, Qt::AlignHCenter, main),
                      QRectF(m_body.left(), y, m_body.width(), height), m_printer.title.at(i));
                y += height;
            }
        }
        // The column titles repeat on every page and are always measured as wrapping, whatever the
        // row-height mode.
        if (!m_captions.texts.isEmpty()) {
            const double height = rowHeight(m_captions, true);
            placeRow(page, m_captions, y, height, true);
            y += height;
        }
        return y;
    }

    Row rowAt(int r) const
    {
        // Indices past the data rows mean the footer row; m_rowCount counts that row only when
        // m_footer is set.
        if (r >= m_grid.rows.size())
            return *m_footer;
        // value(c) gives an empty QVariant when a row holds fewer values than there are columns.
        const QList<QVariant> &values = m_grid.rows.at(r);
        Row row;
        for (int c : m_columns) {
            const GridSnapshotColumn &column = m_grid.columns.at(c);
            row.texts << GridModel::formatValue(values.value(c), column.displayFormat);
            row.alignments << alignmentOf(column.alignment);
        }
        return row;
    }

    // The grid's footer row: fixed texts and sums; none when no column has one.
    std::optional<Row> footerRow() const
    {
        Row footer;
        footer.bold = true;
        bool hasFooter = false;
        for (int c : m_columns) {
            const GridSnapshotColumn &column = m_grid.columns.at(c);
            QString text;
            // footerType 1 prints a fixed text, and 2 prints the sum of the column over every row
            // in the snapshot, formatted with the column's display format. Any other type leaves
            // the cell empty.
            if (column.footerType == 1) {
                text = column.footerText;
            } else if (column.footerType == 2) {
                double sum = 0;
                for (const QList<QVariant> &values : m_grid.rows)
                    sum += values.value(c).toDouble();
                text = GridModel::formatValue(sum, column.displayFormat);
            }
            hasFooter = hasFooter || column.footerType == 1 || column.footerType == 2;
            footer.texts << text;
            footer.alignments << alignmentOf(column.alignment);
        }
        return hasFooter ? std::optional<Row>(footer) : std::nullopt;
    }

    // Every cell is framed at 9 pt; header cells get the fill only in colour mode.
    ReportItem cell(const Row &row, bool wrap, bool header) const
    {
        ReportItem style = textStyle(9, Qt::AlignLeft, row.bold);
        style.frame = ReportItem::FrameAll;
        style.wordWrap = wrap;
        if (header && m_printer.colour)
            style.background = kHeaderFill;
        return style;
    }

    double rowHeight(const Row &row, bool wrap)
    {
        double height = kRowHeight;
        if (!wrap)
            return height;
        // There is one measurer per font weight, built on first use and then kept. It is built
        // from a body cell style, so the header fill plays no part in measuring.
        std::optional<ReportEngine::TextMeasure> &measure = row.bold ? m_boldMeasure : m_plainMeasure;
        if (!measure)
            measure.emplace(cell(row, true, false));
        for (int i = 0; i < row.texts.size(); ++i) {
            // The inner width removes padding on both sides, and one padding is added to the
            // measured height. The result never falls below kRowHeight: a text measuring 9 mm
            // gives max(6.5, 9 + kPadding).
            const double inner = m_widths.at(i) - 2 * ReportDocument::kPadding;
            height = qMax(height, measure->height(inner, row.texts.at(i)) + ReportDocument::kPadding);
        }
        return height;
    }
    double rowHeight(const Row &row) { return rowHeight(row, m_wrap); }

    void placeRow(ReportDocument::Page *page, const Row &row, double y, double height, bool header) const
    {
        if (!page)
            return;
        double x = m_body.left();
        for (int i = 0; i < row.texts.size(); ++i) {
            // Header cells always wrap, and body cells wrap only in stretch mode, matching how
            // rowHeight measured them.
            ReportItem style = cell(row, header || m_wrap, header);
            style.alignment = row.alignments.at(i);
            place(page, style, QRectF(x, y, m_widths.at(i), height), row.texts.at(i));
            x += m_widths.at(i);
        }
    }

    // A null page means measuring only, so every placing helper does nothing then.
    static void place(ReportDocument::Page *page, const ReportItem &style, const QRectF &rect, const QString &content)
    {
        if (!page)
            return;
        ReportDocument::Placed placed;
        placed.style = style;
        placed.rect = rect;
        placed.text = content;
        page->append(placed);
    }

    // Held by value, so a page source is not affected by later changes to the shared printer.
    const GridPrinter m_printer;
    const GridSnapshot m_grid;
    QPageLayout m_page;
    QRectF m_body;
    double m_bottom = 0;
    QList<int> m_columns;
    QList<double> m_widths;
    bool m_wrap = true;
    Row m_captions;
    std::optional<Row> m_footer;
    int m_rowCount = 0;
    QList<int> m_starts;          // the first row of every page found
    bool m_complete = false;
    std::optional<ReportEngine::TextMeasure> m_plainMeasure;   // measuring a font is dear: once per style
    std::optional<ReportEngine::TextMeasure> m_boldMeasure;
};

GridPrinter &GridPrinter::shared()
{
    // A function-local static: one printer for the whole program, created on first use.
    static GridPrinter printer;
    return printer;
}

double GridPrinter::naturalWidth() const
{
    double width = 0;
    for (const GridSnapshotColumn &column : m_grid.columns) {
        if (column.visible)
            width += qMax(1, column.width) * kMmPerPixel;
    }
    return width;
}

QPageLayout GridPrinter::defaultPageLayout() const
{
    const QMarginsF margins(10, 10, 10, 10);
    const QPageLayout portrait(QPageSize(QPageSize::A4), QPageLayout::Portrait, margins, QPageLayout::Millimeter);
    // Turns to landscape only when the visible columns' natural width exceeds the portrait body,
    // which is A4 less 10 mm on each side (190 mm).
    if (naturalWidth() > portrait.paintRect(QPageLayout::Millimeter).width())
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, margins, QPageLayout::Millimeter);
    return portrait;
}

std::unique_ptr<ReportPageSource> GridPrinter::pages(const QPageLayout &page) const
{
    // The source copies this printer, so it stays valid after the shared printer is bound to
    // another grid.
    return std::make_unique<GridPages>(*this, page);
}

ReportDocument GridPrinter::layout(const QPageLayout &page) const
{
    GridPages source(*this, page);
    // INT_MAX finds every page break before any page is placed, so each page footer shows the real
    // total.
    source.paginate(INT_MAX);
    ReportDocument document;
    document.pageLayout = page;
    for (int i = 0; i < source.pageCount(); ++i)
        document.pages << source.page(i);
    return document;
}
