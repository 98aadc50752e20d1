// Long reports are laid out as they are looked at: the first page is there
// before the rest is laid out, the page count grows while the preview is
// idle, a page laid out again is the same page, and PDF output and printing
// still get every page.

#include "pdfpages.h"
#include "app/report/reportengine.h"
#include "app/report/reportlist.h"
#include "app/report/reportpages.h"
#include "app/report/reportpreviewdialog.h"
#include "app/report/reports.h"
#include "app/report/reporttemplatefile.h"

#include <QAbstractTableModel>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Rows made up on demand that remember the furthest row read.
class GeneratedRows : public QAbstractTableModel {
public:
    explicit GeneratedRows(int rows) : m_rows(rows) {}

    // A flat table: any valid parent index has no rows and no columns.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 3; }
    // Only display and edit reads count. Each one raises furthest, which is mutable because data()
    // is const.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        furthest = qMax(furthest, index.row());
        const int r = index.row();
        switch (index.column()) {
        case 0:
            // Row 0 gives 00001: the row number plus one, padded with zeros to five digits.
            return QStringLiteral("%1").arg(r + 1, 5, 10, QLatin1Char('0'));
        case 1:
            // Every seventh name wraps onto a second line.
            return r % 7 == 0 ? QStringLiteral("住户%1 的名字写得很长很长很长很长很长很长很长很长").arg(r + 1)
                              : QStringLiteral("住户%1").arg(r + 1);
        default:
            // Amounts cycle through 0, 10.25 and so on up to 123 as r % 13 goes from 0 to 12.
            return (r % 13) * 10.25;
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const QStringList names{QStringLiteral("F_code"), QStringLiteral("F_name"), QStringLiteral("F_money")};
        // Sections beyond the three names give an empty QVariant through value().
        return names.value(section);
    }

    // Stays -1 until any row is read. The tests use it to tell how far the layout has gone.
    mutable int furthest = -1;

private:
    int m_rows;
};

// Same list form as the report lists, but the money column uses the notation 0.00 rather than a
// role.
ReportTemplate houseList()
{
    ReportTemplate report;
    ReportListColumn code;
    code.caption = QStringLiteral("房间编号");
    code.field = QStringLiteral("F_code");
    code.width = 30;
    code.align = Qt::AlignHCenter;
    ReportListColumn name;
    name.caption = QStringLiteral("业主姓名");
    name.field = QStringLiteral("F_name");
    name.width = 50;
    ReportListColumn money;
    money.caption = QStringLiteral("金额");
    money.field = QStringLiteral("F_money");
    money.width = 30;
    money.align = Qt::AlignRight;
    money.format = QStringLiteral("0.00");
    money.sum = true;
    money.pageSum = true;
    report.list.title = QStringLiteral("房屋档案列表");
    report.list.columns = {code, name, money};
    report.list.summary = QStringLiteral("共 [COUNT(master)] 户");
    ReportList::expandInto(&report, {});
    return report;
}

}  // namespace

class TestReportPages : public QObject {
    Q_OBJECT

private slots:
    void firstPageComesBeforeTheRestIsLaidOut();
    void pagesLaidOutAgainAreTheSame();
    void previewShowsTheFirstPageWhileTheCountGrows();
    void lastPageFinishesTheLayout();
    void pdfGetsEveryPage();
};

void TestReportPages::firstPageComesBeforeTheRestIsLaidOut()
{
    // 5000 rows, so laying out everything up front would read far more than the 100-row bound
    // checked below.
    GeneratedRows rows(5000);
    ReportData data;
    data.master = &rows;
    ReportPages pages(houseList(), data);

    // Asking for the first page lays out only that page.
    const QString first = pages.pageText(0);
    QVERIFY(first.startsWith(QStringLiteral("房屋档案列表\n房间编号\n业主姓名\n金额\n00001")));
    // Only the rows of the first page were read; the page count is not known yet.
    QVERIFY2(rows.furthest < 100, qPrintable(QString::number(rows.furthest)));
    QVERIFY(!pages.isComplete());
    QVERIFY(pages.pageCount() < 5);
    // The total is printed as ? while the page count is still unknown.
    QVERIFY(first.endsWith(QStringLiteral("第 1 页，共 ? 页")));

    // After paginate(10) more than ten pages are known, but the layout has still not finished.
    pages.paginate(10);
    QVERIFY(!pages.isComplete());
    QVERIFY(pages.pageCount() > 10);

    // INT_MAX lays out to the end. The count must then match a full ReportEngine run, and page 1
    // must show the real total.
    pages.paginate(INT_MAX);
    QVERIFY(pages.isComplete());
    const int total = ReportEngine::run(houseList(), data).pageCount();
    QCOMPARE(pages.pageCount(), total);
    QVERIFY(pages.pageText(0).endsWith(QStringLiteral("第 1 页，共 %1 页").arg(total)));
    // The summary with the 5000-row count is on the last page.
    QVERIFY(pages.pageText(total - 1).contains(QStringLiteral("共 5000 户")));
}

void TestReportPages::pagesLaidOutAgainAreTheSame()
{
    GeneratedRows rows(400);
    ReportData data;
    data.master = &rows;
    const ReportDocument whole = ReportEngine::run(houseList(), data);
    ReportPages pages(houseList(), data);
    pages.paginate(INT_MAX);
    QCOMPARE(pages.pageCount(), whole.pageCount());
    // Backwards, so that no page leans on the one laid out before it.
    for (int p = whole.pageCount() - 1; p >= 0; --p)
        QVERIFY2(pages.page(p) == whole.pages.at(p), qPrintable(QString::number(p)));
    // Asking for the same page twice gives equal pages.
    QCOMPARE(pages.page(3), pages.page(3));
    // A page number one past the end gives an empty page rather than a failure.
    QVERIFY(pages.page(whole.pageCount()).isEmpty());
}

void TestReportPages::previewShowsTheFirstPageWhileTheCountGrows()
{
    GeneratedRows rows(3000);
    ReportData data;
    data.master = &rows;
    const ReportTemplate report = houseList();
    // The producer makes a fresh ReportPages for the layout it is given. report and data are
    // captured by reference, so they must outlive the dialog, as they do here.
    ReportPreviewDialog preview(
        ReportPreviewDialog::SourceProducer([&](const QPageLayout &) -> std::unique_ptr<ReportPageSource> {
            return std::make_unique<ReportPages>(report, data);
        }),
        report.pageLayout(), QStringLiteral("房屋档案列表"));
    QVERIFY(!preview.isComplete());
    const int early = preview.pageCount();
    QVERIFY(early >= 1);
    QVERIFY(preview.pageText(0).contains(QStringLiteral("00001")));
    auto *label = preview.findChild<QLabel *>(QStringLiteral("lblPageCount"));
    // The … in the page-count label marks a count that is still growing.
    QVERIFY(label->text().contains(QStringLiteral("…")));

    // QTRY_VERIFY_WITH_TIMEOUT runs the event loop for up to 120 seconds, and the preview's idle
    // layout must finish within that time.
    QTRY_VERIFY_WITH_TIMEOUT(preview.isComplete(), 120000);
    const int total = ReportEngine::run(report, data).pageCount();
    QCOMPARE(preview.pageCount(), total);
    QVERIFY(total > early);
    // Once the layout is complete, the label shows the plain total.
    QCOMPARE(label->text(), QStringLiteral(" / %1 ").arg(total));
    QVERIFY(preview.pageText(0).endsWith(QStringLiteral("共 %1 页").arg(total)));
}

void TestReportPages::lastPageFinishesTheLayout()
{
    GeneratedRows rows(3000);
    ReportData data;
    data.master = &rows;
    const ReportTemplate report = houseList();
    ReportPreviewDialog preview(
        ReportPreviewDialog::SourceProducer([&](const QPageLayout &) -> std::unique_ptr<ReportPageSource> {
            return std::make_unique<ReportPages>(report, data);
        }),
        report.pageLayout(), QStringLiteral("房屋档案列表"));
    QVERIFY(!preview.isComplete());
    // Going to the last page has to lay out the whole report, so the preview is complete right
    // afterwards.
    preview.lastPage();
    QVERIFY(preview.isComplete());
    // currentPage counts from 1, so on the last page it equals pageCount.
    QCOMPARE(preview.currentPage(), preview.pageCount());
    QVERIFY(preview.pageText(preview.pageCount() - 1).contains(QStringLiteral("共 3000 户")));
}

void TestReportPages::pdfGetsEveryPage()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("pdfinfo (poppler-utils) is not installed");
    QTemporaryDir dir;
    GeneratedRows rows(600);
    ReportData data;
    data.master = &rows;
    const int total = ReportEngine::run(houseList(), data).pageCount();
    // More than ten pages, so a PDF that was cut short would show up in the count.
    QVERIFY(total > 10);

    // RenderReportToPdf looks the template up by name in the template folder. The house list is
    // therefore saved there as frFCinfoGL.vrt, and the folder is reset afterwards.
    setReportTemplateDir(dir.path());
    QVERIFY(ReportTemplateFile::save(dir.filePath(QStringLiteral("frFCinfoGL.vrt")), houseList()));
    const QString direct = dir.filePath(QStringLiteral("direct.pdf"));
    QVERIFY(RenderReportToPdf(QStringLiteral("frFCinfoGL"), data, direct));
    setReportTemplateDir(QString());
    QCOMPARE(pdfPageCount(direct), total);

    // From a preview whose page count is still growing.
    const ReportTemplate report = houseList();
    ReportPreviewDialog preview(
        ReportPreviewDialog::SourceProducer([&](const QPageLayout &) -> std::unique_ptr<ReportPageSource> {
            return std::make_unique<ReportPages>(report, data);
        }),
        report.pageLayout(), QStringLiteral("房屋档案列表"));
    QVERIFY(!preview.isComplete());
    const QString exported = dir.filePath(QStringLiteral("preview.pdf"));
    // Exporting from a preview that is still laying out must give every page, the same count as
    // the direct render.
    QVERIFY(preview.exportPdfTo(exported));
    QCOMPARE(pdfPageCount(exported), total);
}

QTEST_MAIN(TestReportPages)
#include "tst_reportpages.moc"
