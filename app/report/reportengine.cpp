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
    do {
        ReportDocument::Page page;
        cursor = layout.layPage(int(doc.pages.size()), cursor, &page);
        doc.pages.append(page);
    } while (cursor.stage != ReportCursor::End);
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
    ReportTemplate laidOut = report;
    laidOut.setPageLayout(layout);
    return run(laidOut, data);
}

double ReportEngine::textHeight(const ReportItem &style, double width, const QString &text)
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = qRound(kMeasureDpi / kMmPerInch * 1000);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    const double scale = kMeasureDpi / kMmPerInch;
    const QFontMetricsF metrics(ReportDocument::fontOf(style), &device);
    int flags = int(style.alignment);
    if (style.wordWrap)
        flags |= Qt::TextWordWrap;
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, qMax(1.0, width) * scale, 1e7), flags, text);
    return bounds.height() / scale;
}
