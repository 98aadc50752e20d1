#pragma once

#include "app/report/reporttemplate.h"

#include <QJsonObject>

// Builds the bands of a list report from its short form and reads and writes
// that form. The bands look the same as the hand-written list templates:
// a 16 mm title, an 8 mm shaded header row, a 7.5 mm framed data row, the
// totals and the page footer with the print date and page numbers.
class ReportList {
public:
    static QList<ReportBand> bands(const ReportListLayout &list, double contentWidth);
    // Fills report->bands from report->list, keeping the template's other
    // bands (a band of the same type as a built one replaces it).
    static void expandInto(ReportTemplate *report, const QList<ReportBand> &extraBands);
    // The template's bands that its list does not build as they are; when a
    // built band was edited, false: the template must be written in full.
    static bool extraBands(const ReportTemplate &report, QList<ReportBand> *extra);

    static QJsonObject toJson(const ReportListLayout &list);
    static ReportListLayout fromJson(const QJsonObject &object);
};
