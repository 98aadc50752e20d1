#pragma once

#include "app/report/reportdata.h"
#include "app/report/reportdataset.h"
#include "app/report/reportdocument.h"
#include "app/report/reportexpander.h"
#include "app/report/reporttemplate.h"

#include <QHash>

// Where a report's layout stands: the next band to print.
struct ReportCursor {
    enum Stage { Title, MasterBand, DetailHeader, DetailRow, DetailFooter, Summary, End };
    Stage stage = Title;
    int master = 0;    // row of the master data set
    int detail = 0;    // index into that row's detail rows
};

// Lays a template out one page at a time. A page is laid out from the cursor
// where it starts, so any page can be laid out again on its own: a long
// report keeps only where its pages start, never all pages' objects.
// The template and the data must outlive the layout.
class ReportLayout {
public:
    ReportLayout(const ReportTemplate &report, const ReportData &data);

    QPageLayout pageLayout() const { return m_pageLayout; }
    // Lays out page number index (from 0) starting at start; the placed
    // objects go to page when it is given (without it only the breaks are
    // found, which is cheaper). Returns where the next page starts, or a
    // cursor at End. Texts hold totalPagesToken() for [TotalPages].
    ReportCursor layPage(int index, const ReportCursor &start, ReportDocument::Page *page);

    static QString totalPagesToken();

private:
    ReportBand::Type bandOf(const ReportCursor &cursor) const;
    ReportCursor next(const ReportCursor &cursor);
    void enter(const ReportCursor &cursor);
    const QList<int> &detailRowsFor(int masterRow);
    void resetToCurrentRows();
    void placePageHeaders();
    void placePageFooter();
    bool place(ReportBand::Type type);
    void placeAt(const ReportBand &band, double y);
    double prepare(const ReportBand &band, QList<ReportDocument::Placed> *out) const;
    QString textOf(const ReportItem &item) const;

    const ReportTemplate &m_report;
    const ReportData &m_data;
    ReportDataSet m_master;
    ReportDataSet m_detail;
    QPageLayout m_pageLayout;
    ReportContext m_context;
    QHash<QString, QString> m_objectTexts;
    bool m_masterMode = false;
    bool m_detailMode = false;
    // Detail rows by key value, built once when the rows are handed in.
    QHash<QString, QList<int>> m_detailIndex;
    bool m_indexed = false;
    int m_groupRow = -2;
    QList<int> m_group;

    ReportDocument::Page *m_page = nullptr;
    bool m_collect = false;
    bool m_breakPending = false;
    double m_left = 0;
    double m_top = 0;
    double m_bottom = 0;
    double m_y = 0;
    bool m_pageHasData = false;
};
