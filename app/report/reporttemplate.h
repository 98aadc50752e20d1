#pragma once

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>

#include "app/report/reportlistlayout.h"

// The layout of one printed report: page settings and a list of bands, each
// band holding the objects printed when the band is. All measurements are in
// millimetres, relative to the band's top left corner (inside the margins).
//
// A text object's text may hold expressions in square brackets:
//   [frxDBDataSet1.F_name]   a field of the first data set ("frxDM", "master"
//                            and a quoted field name work too);
//   [frxDBDataSet2.F_price]  a field of the second data set ("frxDD", "detail");
//   [memDate]                a named variable handed over by the window;
//   [SUM(detail.F_price)]    sum of a field (over the current master's detail
//                            rows inside a detail band, else over all rows);
//   [PAGESUM(master.F_price)] sum over the rows printed on the current page
//                            (a page footer's page total), [PAGECOUNT(master)];
//   [COUNT(master)]          number of rows;
//   [Line]                   number of the row within its data band;
//   [Page], [TotalPages], [Date] (today, yyyy-MM-dd), [Time];
//   "[[" prints a single "[".

struct ReportItem {
    enum class Kind { Text, Line, Rect };
    enum Frame { NoFrame = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8,
                 FrameAll = 15 };

    QString name;
    Kind kind = Kind::Text;
    double x = 0, y = 0, width = 30, height = 6;
    QString text;
    QString fontFamily = QStringLiteral("WenQuanYi Zen Hei");
    double fontSize = 10;            // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int frame = NoFrame;             // sides, Frame flags
    double frameWidth = 0.2;         // mm
    bool wordWrap = true;
    bool stretch = false;            // grows with its text, and its band with it
    // Number notation for numeric values, or a role whose notation the
    // display settings give: "amount", "price" or "total".
    QString displayFormat;
    QColor textColor = Qt::black;
    QColor background;               // invalid: transparent

    bool operator==(const ReportItem &other) const = default;
};

struct ReportBand {
    enum class Type {
        ReportTitle,   // once, at the top of the first page
        PageHeader,    // at the top of every page
        ColumnHeader,  // above the data on every page
        MasterData,    // once per row of the first data set
        DetailHeader,  // before the detail rows of each master row
        DetailData,    // once per detail row
        DetailFooter,  // after the detail rows of each master row
        ReportSummary, // once, after all data
        PageFooter     // at the bottom of every page
    };

    Type type = Type::MasterData;
    double height = 8;
    // The page ends after this band (one notice or receipt per page); the
    // next band that prints starts a new page. Nothing follows: no empty page.
    bool pageBreakAfter = false;
    QList<ReportItem> items;

    bool operator==(const ReportBand &other) const = default;
};

class ReportTemplate {
public:
    ReportTemplate();

    // A4 portrait with 10 mm margins and no bands: the layout a missing
    // template starts from.
    static ReportTemplate empty();
    // The continuous receipt form: 241 mm wide, half of an 11-inch fold.
    static QSizeF continuousForm() { return QSizeF(241, 140); }

    QPageSize::PageSizeId pageSize = QPageSize::A4;
    // A paper of its own size in mm, used instead of pageSize when valid:
    // continuous forms of pin-feed printers (241 mm wide) have no standard name.
    QSizeF paperSize;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10};
    QList<ReportBand> bands;
    // The columns of a list template written in its short form; the bands
    // above hold their expansion (see ReportListLayout). Empty otherwise.
    ReportListLayout list;

    QPageLayout pageLayout() const;
    void setPageLayout(const QPageLayout &layout);
    // Width and height of the printable area between the margins, in mm.
    double contentWidth() const;
    double contentHeight() const;

    // The first band of the type, or nullptr.
    const ReportBand *band(ReportBand::Type type) const;

    static QString typeName(ReportBand::Type type);
    static QString typeCaption(ReportBand::Type type);
    static bool typeFromName(const QString &name, ReportBand::Type *type);
    static QList<ReportBand::Type> allTypes();
};
