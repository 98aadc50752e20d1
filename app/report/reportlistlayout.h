#pragma once

#include <QList>
#include <QString>
#include <Qt>

// The short form of an ordinary list report: each column given once, from
// which the title, the header row, the data row, the totals, the page totals
// and the page footer are built (ReportList::bands).
struct ReportListColumn {
    QString caption;                 // header text
    QString field;                   // master field printed in the data row
    QString text;                    // data text instead of a field, e.g. "[Line]"
    double width = 20;               // mm
    Qt::Alignment align = Qt::AlignLeft;  // horizontal; texts are centred vertically
    QString format;                  // a role (amount, price, total) or a notation
    bool sum = false;                // totals row: the field's sum over all rows
    QString total;                   // totals row text instead of a sum
    bool pageSum = false;            // page footer row: the field's sum over the page
    QString pageTotal;               // page footer row text instead of a sum
    // -1: as the alignment suggests (left-aligned texts grow, right-aligned
    // numbers stay on one line); 0 or 1 to say otherwise.
    int stretch = -1;
    int wordWrap = -1;

    bool operator==(const ReportListColumn &other) const = default;
};

struct ReportListLayout {
    QString title;                   // printed on top of the first page
    QList<ReportListColumn> columns;
    QString summary;                 // one line under the last row

    bool isNull() const { return columns.isEmpty(); }
    bool hasTotals() const;
    bool hasPageTotals() const;
    bool operator==(const ReportListLayout &other) const = default;
};
