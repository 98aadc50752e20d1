/*
 * Previews one page of a page source inside a scroll area. On each paint, the canvas child draws a
 * grey border, a shadowed white sheet and the current page scaled by the zoom. The page is fetched
 * from the source only when the shown index changes, and is kept until updatePreview() drops it.
 * applyZoom() recomputes the zoom for the fit modes from the viewport and the paper size in
 * millimetres, then resizes the canvas to the paper plus margins, which is the area the scroll
 * area scrolls.
 */
#include "app/report/reportpageview.h"

#include "app/report/reportpages.h"

#include <QPainter>
#include <QScrollBar>

namespace {
constexpr int kPaperMargin = 12;   // px of grey around the paper
constexpr double kMmPerInch = 25.4;
}  // namespace

// The paper: paints the view's page at the view's zoom.
class ReportPageCanvas : public QWidget {
public:
    explicit ReportPageCanvas(ReportPageView *view) : QWidget(view), m_view(view) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().dark());
        if (!m_view->m_source || m_view->pageCount() == 0)
            return;
        const QSizeF paper = m_view->paperPixels();
        const QRectF sheet(kPaperMargin, kPaperMargin, paper.width(), paper.height());
        painter.fillRect(sheet.translated(3, 3), Qt::darkGray);
        painter.fillRect(sheet, Qt::white);
        painter.translate(sheet.topLeft());
        // The page is drawn relative to the sheet's top-left corner at the zoom factor.
        painter.scale(m_view->m_zoom, m_view->m_zoom);
        ReportDocument::paint(&painter, m_view->shownPage());
    }

private:
    ReportPageView *m_view;
};

ReportPageView::ReportPageView(QWidget *parent) : QScrollArea(parent), m_canvas(new ReportPageCanvas(this))
{
    setWidget(m_canvas);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
}

void ReportPageView::setSource(ReportPageSource *source)
{
    m_source = source;
    // Keeps the current index inside the new source's known pages; with no source or no pages it
    // becomes 0.
    m_current = qBound(0, m_current, qMax(0, pageCount() - 1));
    updatePreview();
    applyZoom();
}

int ReportPageView::pageCount() const
{
    return m_source ? m_source->pageCount() : 0;
}

void ReportPageView::setCurrentPage(int page)
{
    // page is 1-based: asking for page 12 when 10 are known and more may follow finds 2 more
    // breaks first, then clamps to the pages that exist.
    if (m_source && page > pageCount() && !m_source->isComplete())
        m_source->paginate(page - pageCount());
    const int index = qBound(0, page - 1, qMax(0, pageCount() - 1));
    // Staying on the same index returns early, so the scroll position is kept.
    if (index == m_current)
        return;
    m_current = index;
    verticalScrollBar()->setValue(0);
    m_canvas->update();
}

const ReportDocument::Page &ReportPageView::shownPage()
{
    // Repaints from scrolling or resizing reuse the cached page instead of laying it out again.
    if (m_cachedIndex != m_current) {
        m_cached = m_source->page(m_current);
        m_cachedIndex = m_current;
    }
    return m_cached;
}

void ReportPageView::updatePreview()
{
    // -1 never matches a page index, so the next paint lays the page out afresh.
    m_cachedIndex = -1;
    m_cached.clear();
    m_canvas->update();
}

QSizeF ReportPageView::paperPixels() const
{
    // Without a source an A4 sheet of 210 × 297 mm is assumed.
    const QSizeF mm = m_source ? m_source->pageLayout().fullRect(QPageLayout::Millimeter).size() : QSizeF(210, 297);
    // Millimetres become pixels at the screen's logical DPI; e.g. 210 mm at 96 DPI and zoom 1
    // gives about 794 px.
    return QSizeF(mm.width() * logicalDpiX() / kMmPerInch * m_zoom, mm.height() * logicalDpiY() / kMmPerInch * m_zoom);
}

void ReportPageView::applyZoom()
{
    const QSizeF mm = m_source ? m_source->pageLayout().fullRect(QPageLayout::Millimeter).size() : QSizeF(210, 297);
    const double w = mm.width() * logicalDpiX() / kMmPerInch;
    const double h = mm.height() * logicalDpiY() / kMmPerInch;
    // The room for the paper leaves out the margin on both sides plus 4 px, which leaves space for
    // the shadow drawn 3 px below and to the right.
    const QSize room = viewport()->size() - QSize(2 * kPaperMargin + 4, 2 * kPaperMargin + 4);
    // In CustomZoom the zoom is kept as set; the fit modes never go below 0.05.
    if (m_mode == FitToWidth && w > 0)
        m_zoom = qMax(0.05, room.width() / w);
    else if (m_mode == FitInView && w > 0 && h > 0)
        m_zoom = qMax(0.05, qMin(room.width() / w, room.height() / h));
    const QSizeF paper = paperPixels();
    m_canvas->resize(int(paper.width()) + 2 * kPaperMargin + 4, int(paper.height()) + 2 * kPaperMargin + 4);
    m_canvas->update();
}

void ReportPageView::zoomIn(qreal factor)
{
    m_mode = CustomZoom;
    m_zoom = qMin(8.0, m_zoom * factor);
    applyZoom();
}

void ReportPageView::zoomOut(qreal factor)
{
    m_mode = CustomZoom;
    m_zoom = qMax(0.05, m_zoom / factor);
    applyZoom();
}

void ReportPageView::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    applyZoom();
}

void ReportPageView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    applyZoom();
}
