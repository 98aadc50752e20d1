/*
 * Turns a template and a window's data into a ReportDocument, and measures how tall text will be
 * once laid out. run asks ReportLayout for one page after another, each starting from the cursor
 * the previous page returned, until the cursor reaches End. Only then is the page count known, so
 * it is written into every placed text in place of the total-pages token. Heights are measured
 * against a small image set to a fixed fine resolution, and TextMeasure skips that measuring for
 * texts that surely fit on one line while caching wrapped ones per width.
 */
#include "app/report/reportengine.h"

#include "app/report/reportdataset.h"
#include "app/report/reportexpander.h"
#include "app/report/reportlayout.h"

#include <QFontMetricsF>
#include <QImage>

namespace {

constexpr double kMeasureDpi = 1200;
constexpr double kMmPerInch = 25.4;

}  // namespace

ReportDocument ReportEngine::run(const ReportTemplate &report, const ReportData &data)
{
    ReportLayout layout(report, data);
    ReportDocument doc;
    doc.pageLayout = layout.pageLayout();
    ReportCursor cursor;
    // The loop runs at least once, so even a template whose cursor ends at once gives a one-page
    // document.
    do {
        ReportDocument::Page page;
        cursor = layout.layPage(int(doc.pages.size()), cursor, &page);
        doc.pages.append(page);
    } while (cursor.stage != ReportCursor::End);
    // [TotalPages] expands to the token during layout; the real count can be written only now,
    // after the last page.
    const QString total = QString::number(doc.pages.size());
    for (ReportDocument::Page &page : doc.pages) {
        for (ReportDocument::Placed &placed : page)
            placed.text.replace(ReportLayout::totalPagesToken(), total);
    }
    return doc;
}

ReportDocument ReportEngine::run(const ReportTemplate &report, const ReportData &data,
                                 const QPageLayout &layout)
{
    // The template is copied, so the caller's template keeps its own paper.
    ReportTemplate laidOut = report;
    laidOut.setPageLayout(layout);
    return run(laidOut, data);
}

namespace {

// Text is measured on a fine device, so that heights do not depend on the screen.
const QImage &measureDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        // Dots per metre from dots per inch: 1200 / 25.4 × 1000 ≈ 47244.
        const int dotsPerMeter = qRound(kMeasureDpi / kMmPerInch * 1000);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

// Measuring-device units per mm: 1200 / 25.4 ≈ 47.24.
constexpr double kScale = kMeasureDpi / kMmPerInch;

int flagsOf(const ReportItem &style)
{
    int flags = int(style.alignment);
    if (style.wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

}  // namespace

double ReportEngine::textHeight(const ReportItem &style, double width, const QString &text)
{
    const QFontMetricsF metrics(ReportDocument::fontOf(style), &measureDevice());
    // The width is at least 1 mm and the height practically unbounded, so only wrapping decides
    // the height; a bounding height of 236.2 units comes back as 5 mm.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, qMax(1.0, width) * kScale, 1e7), flagsOf(style), text);
    return bounds.height() / kScale;
}

ReportEngine::TextMeasure::TextMeasure(const ReportItem &style)
    : m_style(style), m_metrics(ReportDocument::fontOf(style), &measureDevice())
{
    // A CJK ideograph and a capital W are as wide as ordinary characters get.
    m_widestChar = qMax(m_metrics.horizontalAdvance(QChar(0x6C49)), m_metrics.horizontalAdvance(QLatin1Char('W'))) / kScale;
    // The heights of one unwrapped line and of no text, measured once per style in a wide 1000 mm
    // box.
    m_oneLine = textHeight(style, 1000, QStringLiteral("W"));
    m_empty = textHeight(style, 1000, QString());
}

double ReportEngine::TextMeasure::height(double width, const QString &text) const
{
    if (text.isEmpty())
        return m_empty;
    // Texts with explicit line breaks are always measured in full.
    if (text.contains(QLatin1Char('\n')))
        return textHeight(m_style, width, text);
    // Short enough to fit even if every character were the widest: one line.
    if (text.size() * m_widestChar <= width * 0.95)
        return m_oneLine;
    if (m_metrics.horizontalAdvance(text) / kScale <= width * 0.95)
        return m_oneLine;
    // Lists repeat their values (areas, buildings, states, dates): each
    // text is laid out once per column width.
    const auto key = qMakePair(qRound(width * 100), text);
    const auto known = m_wrapped.constFind(key);
    if (known != m_wrapped.cend())
        return *known;
    const double height = textHeight(m_style, width, text);
    m_wrapped.insert(key, height);
    return height;
}
