#pragma once

#include "app/report/reportdata.h"
#include "app/report/reportdocument.h"
#include "app/report/reporttemplate.h"

#include <QFontMetricsF>
#include <QHash>

// Lays a template out over the data of a window: title, page headers and
// footers, one master band per row of the first data set with the detail
// rows below it, the summary; bands that do not fit go to the next page.
class ReportEngine {
public:
    static ReportDocument run(const ReportTemplate &report, const ReportData &data);
    // The same on other paper: size, orientation and margins from layout.
    static ReportDocument run(const ReportTemplate &report, const ReportData &data, const QPageLayout &layout);

    // Height in mm that text needs in a text object of the given style and width.
    static double textHeight(const ReportItem &style, double width, const QString &text);

    // The same for many texts of one style (the cells of a long list): a
    // text that surely fits on one line is not laid out at all.
    class TextMeasure {
    public:
        explicit TextMeasure(const ReportItem &style);
        double height(double width, const QString &text) const;

    private:
        ReportItem m_style;
        QFontMetricsF m_metrics;
        double m_widestChar = 0;    // mm, of the widest ordinary character
        double m_oneLine = 0;       // mm, of a line that needs no wrapping
        double m_empty = 0;
        mutable QHash<QPair<int, QString>, double> m_wrapped;
    };
};
