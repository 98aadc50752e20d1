/*
 * Paints prepared report pages, laid out in millimetres, onto any QPainter device, and drives
 * printers and PDF files from those pages. paint scales each placed object's millimetre rectangle
 * by the device's logical DPI, so one page serves the screen, a printer and a PDF alike. The
 * instance methods hand their own pages to the static ones, which take a page count and a callback
 * so that pages can be produced one at a time. writePdf writes to a temporary path from
 * FileReplacement, checks the finished file, and only then commits it under the target name.
 */
#include "app/report/reportdocument.h"

#include "app/rules/filereplacement.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace {

// DPI divided by this gives device units per millimetre, e.g. 600 DPI / 25.4 ≈ 23.62 units per mm.
constexpr double kMmPerInch = 25.4;

// A complete PDF file ends with its end-of-file marker.
bool endsAsPdf(const QString &path)
{
    QFile f(path);
    // Only the last 16 bytes are read; a file that cannot be opened or seeked, or is shorter than
    // 16 bytes, counts as incomplete.
    if (!f.open(QIODevice::ReadOnly) || f.size() < 16 || !f.seek(f.size() - 16))
        return false;
    return f.read(16).contains("%%EOF");
}

int textFlags(const ReportItem &item)
{
    // The alignment flags go straight into QPainter::drawText's flags, with word wrap ORed in only
    // when the object asks for it.
    int flags = int(item.alignment);
    if (item.wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

}  // namespace

QFont ReportDocument::fontOf(const ReportItem &item)
{
    QFont font(item.fontFamily);
    // A size of zero or less falls back to 10 points, so an object without a size still draws
    // readable text.
    font.setPointSizeF(item.fontSize > 0 ? item.fontSize : 10);
    font.setBold(item.bold);
    font.setItalic(item.italic);
    font.setUnderline(item.underline);
    return font;
}

void ReportDocument::paintPage(QPainter *painter, int index) const
{
    // An index out of range paints nothing.
    if (index < 0 || index >= pages.size())
        return;
    paint(painter, pages.at(index));
}

void ReportDocument::paint(QPainter *painter, const Page &page)
{
    // At 96 logical DPI one mm is 96 / 25.4 ≈ 3.78 units, so a 10 mm wide object becomes about
    // 37.8 units wide.
    const double sx = painter->device()->logicalDpiX() / kMmPerInch;
    const double sy = painter->device()->logicalDpiY() / kMmPerInch;
    auto toDevice = [sx, sy](const QRectF &mm) {
        return QRectF(mm.x() * sx, mm.y() * sy, mm.width() * sx, mm.height() * sy);
    };

    // The painter's state is saved once for the whole page, so the pens, brushes and hints set
    // below do not leak into the caller.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    for (const Placed &placed : page) {
        const ReportItem &style = placed.style;
        const QRectF r = toDevice(placed.rect);
        QPen pen(style.textColor);
        // Widths are at least one device unit, so a thin frame stays visible on a coarse device.
        pen.setWidthF(qMax(1.0, style.frameWidth * sx));
        pen.setCapStyle(Qt::SquareCap);

        // Lines and rectangles are drawn and the loop moves on; only text objects fall through to
        // the fill, text and frame steps below.
        switch (style.kind) {
        case ReportItem::Kind::Line:
            painter->setPen(pen);
            // A line runs corner to corner, so a zero-height rectangle gives a horizontal line and
            // a zero-width one a vertical line.
            painter->drawLine(r.topLeft(), r.bottomRight());
            continue;
        case ReportItem::Kind::Rect:
            painter->setPen(pen);
            painter->setBrush(style.background.isValid() ? QBrush(style.background) : Qt::NoBrush);
            painter->drawRect(r);
            // The brush is cleared so that later shapes on the page are not filled.
            painter->setBrush(Qt::NoBrush);
            continue;
        case ReportItem::Kind::Text:
            break;
        }

        if (style.background.isValid())
            painter->fillRect(r, style.background);
        if (!placed.text.isEmpty()) {
            painter->save();
            // Text is clipped to the object's rectangle widened by half a millimetre on each side,
            // so glyphs touching the edge are kept but text does not spill into neighbouring
            // objects.
            painter->setClipRect(r.adjusted(-0.5 * sx, -0.5 * sy, 0.5 * sx, 0.5 * sy));
            painter->setFont(fontOf(style));
            painter->setPen(style.textColor);
            // kPadding mm come off left and right and half of it off top and bottom: with kPadding
            // 1, a 30 × 6 mm object leaves 28 × 5 mm for text.
            const QRectF inner = r.adjusted(kPadding * sx, kPadding * sy * 0.5, -kPadding * sx,
                                            -kPadding * sy * 0.5);
            painter->drawText(inner, textFlags(style), placed.text);
            painter->restore();
        }
        // Frames are always black, whatever the text colour, and each side is drawn only when its
        // flag bit is set.
        if (style.frame != ReportItem::NoFrame) {
            QPen framePen(Qt::black);
            framePen.setWidthF(qMax(1.0, style.frameWidth * sx));
            framePen.setCapStyle(Qt::SquareCap);
            painter->setPen(framePen);
            if (style.frame & ReportItem::FrameLeft)
                painter->drawLine(r.topLeft(), r.bottomLeft());
            if (style.frame & ReportItem::FrameTop)
                painter->drawLine(r.topLeft(), r.topRight());
            if (style.frame & ReportItem::FrameRight)
                painter->drawLine(r.topRight(), r.bottomRight());
            if (style.frame & ReportItem::FrameBottom)
                painter->drawLine(r.bottomLeft(), r.bottomRight());
        }
    }
    painter->restore();
}

void ReportDocument::print(QPrinter *printer) const
{
    print(printer, int(pages.size()), [this](int i) { return pages.at(i); });
}

void ReportDocument::print(QPrinter *printer, int count, const std::function<Page(int)> &pageAt)
{
    // Full-page mode puts the painter's origin at the paper's corner, which paint's millimetre
    // positions assume.
    printer->setFullPage(true);
    QPainter painter(printer);
    for (int i = 0; i < count; ++i) {
        // A new page comes before every page but the first, so no blank page follows the last one.
        if (i > 0)
            printer->newPage();
        paint(&painter, pageAt(i));
    }
}

bool ReportDocument::writePdf(const QString &path, const QString &title, QString *error) const
{
    return writePdf(path, title, pageLayout, int(pages.size()), [this](int i) { return pages.value(i); },
                    error);
}

bool ReportDocument::writePdf(const QString &path, const QString &title, const QPageLayout &layout, int count,
                              const std::function<Page(int)> &pageAt, QString *error)
{
    QString ignored;
    // With no error pointer, messages go to a local string, so the code below can assign err
    // without checking.
    QString &err = error ? *error : ignored;
    // The document takes its name only once it is complete: a full disk
    // leaves no cut-off file behind, and an earlier file of that name stays.
    FileReplacement target(path);
    QFile file(target.temporaryPath());
    if (!target.isValid() || !file.open(QIODevice::WriteOnly)) {
        // An invalid replacement reports its own message; otherwise the failure to open the
        // temporary file is reported.
        err = target.isValid() ? target.failure(file.errorString()) : target.errorString();
        return false;
    }
    {
        // The writer and painter live in this block, so both are destroyed and done with the file
        // before it is flushed and checked below.
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Velmora"));
        writer.setTitle(title);
        writer.setResolution(600);
        QPageLayout full = layout;
        // Margins are zeroed so the page's origin is the paper's corner, as paint expects; the
        // report's margins are already part of the objects' positions.
        full.setMinimumMargins(QMarginsF());
        full.setMargins(QMarginsF());
        writer.setPageLayout(full);
        QPainter painter;
        if (!painter.begin(&writer)) {
            err = target.failure(QStringLiteral("the document cannot be begun"));
            return false;
        }
        // At least one page is written even when count is zero, so an empty report still gives a
        // complete one-page file; that page stays blank.
        for (int i = 0; i < qMax(1, count); ++i) {
            if (i > 0)
                writer.newPage();
            if (i < count)
                paint(&painter, pageAt(i));
        }
        if (!painter.end()) {
            err = target.failure(QStringLiteral("the document cannot be finished"));
            return false;
        }
    }
    // The PDF writer does not look at what its writes returned: a failed write
    // shows in the file's error state, a cut-off one in a missing end marker.
    const bool written = file.flush() && file.error() == QFileDevice::NoError;
    file.close();
    if (!written || !endsAsPdf(target.temporaryPath())) {
        err = target.failure(written ? QStringLiteral("the document was cut off") : file.errorString());
        return false;
    }
    // The file takes the target name only after every check has passed.
    if (!target.commit()) {
        err = target.errorString();
        return false;
    }
    return true;
}

QString ReportDocument::pageText(int index) const
{
    if (index < 0 || index >= pages.size())
        return {};
    return pageText(pages.at(index));
}

QString ReportDocument::pageText(const Page &page)
{
    QStringList lines;
    for (const Placed &placed : page) {
        // Only text objects with non-empty text add a line; lines, rectangles and empty texts add
        // nothing.
        if (placed.style.kind == ReportItem::Kind::Text && !placed.text.isEmpty())
            lines << placed.text;
    }
    return lines.join(QLatin1Char('\n'));
}
