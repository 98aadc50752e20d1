/*
 * Maps band types to their stored names and captions through one table, and converts between a
 * template's page settings and QPageLayout. A paper with no standard name is kept as a size in
 * millimetres that overrides pageSize; pageLayout() and setPageLayout() round-trip it that way.
 */
#include "app/report/reporttemplate.h"

#include <QRectF>

namespace {

struct TypeInfo {
    ReportBand::Type type;
    const char *name;
    const char *caption;
};

// The rows follow the enum's order, which allTypes() returns as it is.
const TypeInfo kTypes[] = {
    {ReportBand::Type::ReportTitle, "reportTitle", "报表标题"},
    {ReportBand::Type::PageHeader, "pageHeader", "页眉"},
    {ReportBand::Type::ColumnHeader, "columnHeader", "栏头"},
    {ReportBand::Type::MasterData, "masterData", "主数据"},
    {ReportBand::Type::DetailHeader, "detailHeader", "明细头"},
    {ReportBand::Type::DetailData, "detailData", "明细数据"},
    {ReportBand::Type::DetailFooter, "detailFooter", "明细尾"},
    {ReportBand::Type::ReportSummary, "reportSummary", "报表合计"},
    {ReportBand::Type::PageFooter, "pageFooter", "页脚"},
};

}  // namespace

ReportTemplate::ReportTemplate() = default;

ReportTemplate ReportTemplate::empty()
{
    return ReportTemplate();
}

QPageLayout ReportTemplate::pageLayout() const
{
    // ExactMatch keeps a custom size such as 241 x 140 mm as given, rather than letting it snap to
    // a nearby standard paper.
    const QPageSize paper = paperSize.isValid()
                                ? QPageSize(paperSize, QPageSize::Millimeter, QString(), QPageSize::ExactMatch)
                                : QPageSize(pageSize);
    return QPageLayout(paper, orientation, margins, QPageLayout::Millimeter);
}

void ReportTemplate::setPageLayout(const QPageLayout &layout)
{
    pageSize = layout.pageSize().id();
    paperSize = QSizeF();
    // A custom page has no id to store, so pageSize falls back to A4 and paperSize carries the
    // real size, which takes precedence in pageLayout().
    if (pageSize == QPageSize::Custom) {
        pageSize = QPageSize::A4;
        paperSize = layout.pageSize().size(QPageSize::Millimeter);
    }
    orientation = layout.orientation();
    margins = layout.margins(QPageLayout::Millimeter);
}

double ReportTemplate::contentWidth() const
{
    // The paint rectangle is the page minus its margins, with orientation applied: A4 portrait
    // with 10 mm margins gives 190 mm.
    return pageLayout().paintRect(QPageLayout::Millimeter).width();
}

double ReportTemplate::contentHeight() const
{
    return pageLayout().paintRect(QPageLayout::Millimeter).height();
}

const ReportBand *ReportTemplate::band(ReportBand::Type type) const
{
    for (const ReportBand &b : bands) {
        if (b.type == type)
            return &b;
    }
    return nullptr;
}

QString ReportTemplate::typeName(ReportBand::Type type)
{
    for (const TypeInfo &info : kTypes) {
        if (info.type == type)
            return QString::fromLatin1(info.name);
    }
    return {};
}

QString ReportTemplate::typeCaption(ReportBand::Type type)
{
    for (const TypeInfo &info : kTypes) {
        if (info.type == type)
            return QString::fromUtf8(info.caption);
    }
    return {};
}

// The match ignores case; on failure *type is left as it was.
bool ReportTemplate::typeFromName(const QString &name, ReportBand::Type *type)
{
    for (const TypeInfo &info : kTypes) {
        if (name.compare(QLatin1String(info.name), Qt::CaseInsensitive) == 0) {
            *type = info.type;
            return true;
        }
    }
    return false;
}

QList<ReportBand::Type> ReportTemplate::allTypes()
{
    QList<ReportBand::Type> out;
    for (const TypeInfo &info : kTypes)
        out.append(info.type);
    return out;
}
