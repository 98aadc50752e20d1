// Band options of the report engine: page totals in the page footer, a page
// break after a band (one receipt per page) and detail rows handed in by the
// caller, keyed by a master column.

#include "app/report/reportengine.h"
#include "app/report/reportpages.h"
#include "app/report/reporttable.h"

#include <QAbstractItemModelTester>
#include <QtTest>

namespace {

// Every item here is 120 mm wide, enough that no line of these reports wraps.
ReportItem textItem(const QString &text, double height = 6)
{
    ReportItem item;
    item.text = text;
    item.width = 120;
    item.height = height;
    return item;
}

// breakAfter starts a new page after this band has printed.
ReportBand band(ReportBand::Type type, double height, const QList<ReportItem> &items, bool breakAfter = false)
{
    ReportBand b;
    b.type = type;
    b.height = height;
    b.items = items;
    b.pageBreakAfter = breakAfter;
    return b;
}

// Receipts and the fee lines of all of them, in no particular order.
struct Receipts {
    // Each table is built from its column names. Rows are added by position or by a map of names.
    ReportTable receipts{{QStringLiteral("F_billNo"), QStringLiteral("F_name")}};
    ReportTable lines{{QStringLiteral("F_billNo"), QStringLiteral("F_fee"), QStringLiteral("F_money")}};

    Receipts()
    {
        receipts.addRow(QVariantList{QStringLiteral("S001"), QStringLiteral("张三")});
        receipts.addRow(QVariantList{QStringLiteral("S002"), QStringLiteral("李四")});
        receipts.addRow(QVariantList{QStringLiteral("S003"), QStringLiteral("王五")});
        // Map keys are matched to columns regardless of case. This row is the first row of lines,
        // in S002's key order.
        lines.addRow(QVariantMap{{QStringLiteral("f_billno"), QStringLiteral("S002")},
                                 {QStringLiteral("F_FEE"), QStringLiteral("水费")},
                                 {QStringLiteral("F_money"), 30.5}});
        // Detail rows of the two receipts are interleaved. Each receipt still prints its own lines
        // in the order they were added.
        lines.addRow(QVariantList{QStringLiteral("S001"), QStringLiteral("物业费"), 100});
        lines.addRow(QVariantList{QStringLiteral("S002"), QStringLiteral("电费"), 20});
        lines.addRow(QVariantList{QStringLiteral("S001"), QStringLiteral("停车费"), 50});
    }
};

// Builds the receipt layout: a heading per receipt, its fee lines, then a subtotal band that may
// carry the page break.
ReportTemplate receiptTemplate(bool pageBreak)
{
    ReportTemplate report;
    report.bands = {
        band(ReportBand::Type::MasterData, 8, {textItem(QStringLiteral("收据 [master.F_billNo] [master.F_name]"))}),
        band(ReportBand::Type::DetailData, 6, {textItem(QStringLiteral("[detail.F_fee] [detail.F_money]"))}),
        // The break follows the receipt's last band.
        band(ReportBand::Type::DetailFooter, 6, {textItem(QStringLiteral("合计 [SUM(detail.F_money)]"))}, pageBreak),
    };
    return report;
}

}  // namespace

class TestReportBands : public QObject {
    Q_OBJECT

private slots:
    void pageTotalsSumTheRowsOfTheirPage();
    void pageTotalsOfDetailRows();
    void pageBreakAfterABand_data();
    void pageBreakAfterABand();
    void detailRowsHandedInAreGroupedByKey();
    void reportTableServesAsAModel();
};

void TestReportBands::pageTotalsSumTheRowsOfTheirPage()
{
    ReportTable rows({QStringLiteral("F_money")});
    double all = 0;
    // The rows hold 1.5, 3.0, …, 150.0. Their total is 1.5 × 5050 = 7575.
    for (int r = 1; r <= 100; ++r) {
        rows.addRow(QVariantList{r * 1.5});
        all += r * 1.5;
    }
    ReportTemplate report;
    report.bands = {band(ReportBand::Type::MasterData, 8, {textItem(QStringLiteral("[master.F_money]"))}),
                    band(ReportBand::Type::ReportSummary, 8, {textItem(QStringLiteral("总计 [SUM(master.F_money)]"))}),
                    band(ReportBand::Type::PageFooter, 8,
                         {textItem(QStringLiteral("本页 [PAGECOUNT(master)] 行 [PAGESUM(master.F_money)]"))})};
    ReportData data;
    data.master = &rows;
    const ReportDocument doc = ReportEngine::run(report, data);
    // 100 rows of 8 mm cannot fit on one page, so the page totals must be split across at least
    // three pages.
    QVERIFY(doc.pageCount() >= 3);

    double pageTotals = 0;
    int rowsSeen = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const QStringList lines = doc.pageText(p).split(QLatin1Char('\n'));
        double expected = 0;
        int count = 0;
        for (const QString &line : lines) {
            bool ok = false;
            // Only data lines parse as numbers. The summary and footer contain other text and are
            // skipped.
            const double value = line.toDouble(&ok);
            if (ok) {
                expected += value;
                ++count;
            }
        }
        const QString footer = lines.last();
        // PAGECOUNT and PAGESUM cover only the rows printed on that page. The sum is formatted the
        // way QVariant turns a double into text.
        QCOMPARE(footer, QStringLiteral("本页 %1 行 %2").arg(count).arg(QVariant(expected).toString()));
        pageTotals += expected;
        rowsSeen += count;
    }
    QCOMPARE(rowsSeen, 100);
    // The per-page totals must add up to the grand total: no row is counted twice or dropped at a
    // break.
    QCOMPARE(pageTotals, all);
    QVERIFY(doc.pageText(doc.pageCount() - 1).contains(QStringLiteral("总计 %1").arg(QVariant(all).toString())));
}

void TestReportBands::pageTotalsOfDetailRows()
{
    Receipts r;
    ReportTemplate report = receiptTemplate(true);
    report.bands.append(band(ReportBand::Type::PageFooter, 6,
                             {textItem(QStringLiteral("本页明细 [PAGESUM(detail.F_money)]"))}));
    ReportData data;
    data.master = &r.receipts;
    data.detail = &r.lines;
    data.masterKeyField = QStringLiteral("F_billNo");
    // The key is given in lower case against column F_billNo, so key matching ignores case here
    // too.
    data.detailKeyField = QStringLiteral("f_billno");
    const ReportDocument doc = ReportEngine::run(report, data);
    // Each page holds one receipt: 100 + 50 = 150 on page 1, and 30.5 + 20 = 50.5 on page 2. Page
    // 3 shows 0 because S003 has no lines.
    QCOMPARE(doc.pageCount(), 3);
    QVERIFY(doc.pageText(0).endsWith(QStringLiteral("本页明细 150")));
    QVERIFY(doc.pageText(1).endsWith(QStringLiteral("本页明细 50.5")));
    QVERIFY(doc.pageText(2).endsWith(QStringLiteral("本页明细 0")));
}

void TestReportBands::pageBreakAfterABand_data()
{
    QTest::addColumn<bool>("pageBreak");
    QTest::addColumn<int>("pages");
    QTest::newRow("one receipt per page") << true << 3;
    QTest::newRow("receipts run on") << false << 1;
}

void TestReportBands::pageBreakAfterABand()
{
    QFETCH(bool, pageBreak);
    QFETCH(int, pages);
    Receipts r;
    ReportData data;
    data.master = &r.receipts;
    data.detail = &r.lines;
    data.masterKeyField = QStringLiteral("F_billNo");
    data.detailKeyField = QStringLiteral("F_billNo");
    const ReportTemplate report = receiptTemplate(pageBreak);
    const ReportDocument doc = ReportEngine::run(report, data);
    // No empty page after the last receipt.
    QCOMPARE(doc.pageCount(), pages);
    if (pageBreak) {
        QCOMPARE(doc.pageText(0), QStringLiteral("收据 S001 张三\n物业费 100\n停车费 50\n合计 150"));
        QCOMPARE(doc.pageText(1), QStringLiteral("收据 S002 李四\n水费 30.5\n电费 20\n合计 50.5"));
        QCOMPARE(doc.pageText(2), QStringLiteral("收据 S003 王五\n合计 0"));
    }
    // Laid out page by page, the breaks are the same.
    ReportPages lazy(report, data);
    lazy.paginate(INT_MAX);
    QCOMPARE(lazy.pageCount(), pages);
    for (int p = 0; p < pages; ++p)
        QCOMPARE(lazy.page(p), doc.pages.at(p));
}

// The caller hands every receipt's lines in at once: no window is asked to
// re-query its detail grid, and each receipt prints its own lines.
void TestReportBands::detailRowsHandedInAreGroupedByKey()
{
    Receipts r;
    ReportData data;
    data.master = &r.receipts;
    data.detail = &r.lines;
    data.masterKeyField = QStringLiteral("F_billNo");
    data.detailKeyField = QStringLiteral("F_billNo");
    // Without the break all three receipts share one page. S003 still prints its subtotal of 0.
    const ReportDocument doc = ReportEngine::run(receiptTemplate(false), data);
    QCOMPARE(doc.pageText(0), QStringLiteral("收据 S001 张三\n物业费 100\n停车费 50\n合计 150\n"
                                             "收据 S002 李四\n水费 30.5\n电费 20\n合计 50.5\n"
                                             "收据 S003 王五\n合计 0"));
}

void TestReportBands::reportTableServesAsAModel()
{
    Receipts r;
    // The tester is attached before addRow, so the row insertion it triggers is checked against
    // the model rules too.
    QAbstractItemModelTester tester(&r.lines, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The fourth value has no column and is dropped, so columnCount stays 3.
    r.lines.addRow(QVariantList{QStringLiteral("S003"), QStringLiteral("水费"), 8, QStringLiteral("ignored")});
    QCOMPARE(r.lines.rowCount(), 5);
    QCOMPARE(r.lines.columnCount(), 3);
    QCOMPARE(r.lines.headerData(2, Qt::Horizontal).toString(), QStringLiteral("F_money"));
    // Row 0 is the row added from a map, which confirms its values went into the right columns.
    QCOMPARE(r.lines.index(0, 0).data().toString(), QStringLiteral("S002"));
    // The row added last is row 4, and its money column holds 8.
    QCOMPARE(r.lines.index(4, 2).data().toInt(), 8);
}

QTEST_MAIN(TestReportBands)
#include "tst_reportbands.moc"
