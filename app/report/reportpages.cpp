/*
 * Lays a report out lazily for preview, printing and PDF export. ReportPages keeps its own copies
 * of the template and the data, a ReportLayout over those copies, and the cursor where each known
 * page starts. paginate() lays out the last known page without collecting objects, only to find
 * where the next one starts, and page() lays one page out again from its stored cursor with its
 * objects collected. [TotalPages] is filled in only after the last page is known.
 */
#include "app/report/reportpages.h"

#include "app/report/reportdata.h"
#include "app/report/reportlayout.h"
#include "app/report/reporttemplate.h"

#include <QPainter>

void ReportPageSource::paintPage(QPainter *painter, int index)
{
    ReportDocument::paint(painter, page(index));
}

void ReportPageSource::print(QPrinter *printer)
{
    // INT_MAX keeps finding breaks until the report ends, so pageCount() is final before the first
    // page is printed.
    paginate(INT_MAX);
    ReportDocument::print(printer, pageCount(), [this](int i) { return page(i); });
}

bool ReportPageSource::writePdf(const QString &path, const QString &title, QString *error)
{
    paginate(INT_MAX);
    return ReportDocument::writePdf(path, title, pageLayout(), pageCount(), [this](int i) { return page(i); },
                                    error);
}

QString ReportPageSource::pageText(int index)
{
    return ReportDocument::pageText(page(index));
}

struct ReportPages::Private {
    // The layout is built from the copied members, not the arguments, so its references stay valid
    // for as long as this object exists; report and data must stay declared before layout for this
    // to hold.
    Private(const ReportTemplate &r, const ReportData &d) : report(r), data(d), layout(report, data) {}

    const ReportTemplate report;
    const ReportData data;
    ReportLayout layout;
    // Page 0 always starts at a default cursor, so pageCount() is 1 even before any paginating.
    QList<ReportCursor> starts{ReportCursor()};   // where each known page starts
    bool complete = false;                        // the last known page ends the report
};

ReportPages::ReportPages(const ReportTemplate &report, const ReportData &data)
    : d(std::make_unique<Private>(report, data))
{
}

ReportPages::~ReportPages() = default;

QPageLayout ReportPages::pageLayout() const
{
    return d->layout.pageLayout();
}

int ReportPages::pageCount() const
{
    return int(d->starts.size());
}

bool ReportPages::isComplete() const
{
    return d->complete;
}

bool ReportPages::paginate(int pages)
{
    for (int i = 0; i < pages && !d->complete; ++i) {
        const int index = int(d->starts.size()) - 1;
        const ReportCursor next = d->layout.layPage(index, d->starts.at(index), nullptr);
        if (next.stage == ReportCursor::End)
            d->complete = true;
        else
            d->starts.append(next);
    }
    return d->complete;
}

ReportDocument::Page ReportPages::page(int index)
{
    // A page past the known ones is reached by finding one more break at a time, until it exists
    // or the report ends; an index still out of range gives an empty page.
    while (!d->complete && index >= d->starts.size())
        paginate(1);
    if (index < 0 || index >= d->starts.size())
        return {};
    ReportDocument::Page page;
    d->layout.layPage(index, d->starts.at(index), &page);
    const QString total = d->complete ? QString::number(d->starts.size()) : QStringLiteral("?");
    for (ReportDocument::Placed &placed : page)
        placed.text.replace(ReportLayout::totalPagesToken(), total);
    return page;
}
