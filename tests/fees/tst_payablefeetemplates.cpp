/*
 * Loads each payable-fee report layout from the source tree's Qr folder, fills the test database's
 * fee-record table with three records, runs the report engine over them and checks the text of the
 * printed page. The data function gives each run a layout name, the title the page must show and
 * further strings it must contain. The test function then runs once for each of the three rows.
 * Setting a folder in the keep variable also writes each page out as a PDF.
 */
#include "../estate/estatefixture.h"
#include "app/report/reportengine.h"
#include "app/report/reporttemplatefile.h"
#include "dbtestmain.h"

#include <QSqlQueryModel>
#include <QTemporaryDir>

using namespace estatefixture;

// The report layouts of the payable-fee window print its records with the
// fee item, the date range of the list and the totals.
class TestPayableFeeTemplates : public QObject {
    Q_OBJECT

private slots:
    void templatePrintsTheRecords_data();
    void templatePrintsTheRecords();
};

void TestPayableFeeTemplates::templatePrintsTheRecords_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("expected");
    // The first layout is also expected to print the start of the date range and the fee item,
    // while the other two are checked for their own column headings and the total line.
    QTest::newRow("record list") << "frWYFYscgl" << "物业费用记录列表"
                                 << QStringList{"统计日期：自 2030-01-01", "费用项目：水费", "90.00"};
    QTest::newRow("by usage") << "frWYFYscgl1" << "应交物业费用表格" << QStringList{"上次读数", "合  计", "90.00"};
    QTest::newRow("by quantity") << "frWYFYscgl2" << "应交物业费用表格" << QStringList{"计费单位", "合  计", "90.00"};
}

void TestPayableFeeTemplates::templatePrintsTheRecords()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QStringList, expected);
    // The layouts are read from the source tree, so without this variable there is nothing to load
    // and the test skips rather than fails.
    const QString source = qEnvironmentVariable("VELMORA_SOURCE_DIR");
    if (source.isEmpty())
        QSKIP("VELMORA_SOURCE_DIR is not set: run this test through ctest");
    const QString path = ReportTemplateFile::find(source + QStringLiteral("/Qr"), name);
    QVERIFY2(!path.isEmpty(), qPrintable(name));
    ReportTemplate report;
    QString error;
    QVERIFY2(ReportTemplateFile::load(path, &report, &error), qPrintable(error));

    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    // Codes 101 to 103 get total prices of 15, 30 and 45, which sum to 90, the "90.00" every data
    // row expects to see printed.
    for (int i = 1; i <= 3; ++i)
        QVERIFY(insertRow(QStringLiteral("T_wyFYrec"),
                          {{QStringLiteral("F_FZcode"), QStringLiteral("10%1").arg(i)},
                           {QStringLiteral("F_XQname"), QStringLiteral("阳光小区")},
                           {QStringLiteral("F_SFname"), QStringLiteral("水费")},
                           {QStringLiteral("F_SFtype"), QStringLiteral("按用量")},
                           {QStringLiteral("F_Bamount"), 100.0},
                           {QStringLiteral("F_Eamount"), 100.0 + 5 * i},
                           {QStringLiteral("F_amount"), 5.0 * i},
                           {QStringLiteral("F_price"), 3.0},
                           {QStringLiteral("F_totalPrice"), 15.0 * i},
                           {QStringLiteral("F_SFdate"), QDate(2030, 2, 20)}})
                > 0);
    QSqlQueryModel rows;
    rows.setQuery(QStringLiteral("select * from T_wyFYrec order by F_FZcode"), tdb.db());
    ReportData data;
    data.master = &rows;
    // The range is given both as the text of the MemoDate object and as the memDate variable, so a
    // layout that uses either one prints it.
    const QString range = QStringLiteral("统计日期：自 2030-01-01 至 2030-01-31");
    data.objectTexts.insert(QStringLiteral("MemoDate"), range);
    data.variables.insert(QStringLiteral("memDate"), range);
    const ReportDocument document = ReportEngine::run(report, data);
    // Three records must fit on one page, so the text of page 0 holds everything the checks below
    // look for.
    QCOMPARE(document.pageCount(), 1);
    const QString text = document.pageText(0);
    QVERIFY2(text.contains(title), qPrintable(text));
    for (int i = 1; i <= 3; ++i)
        QVERIFY2(text.contains(QStringLiteral("10%1").arg(i)), qPrintable(text));
    for (const QString &e : expected)
        QVERIFY2(text.contains(e), qPrintable(e + QStringLiteral(" in ") + text));

    // A look at the page: VELMORA_KEEP_PDF names a folder to keep it in.
    const QString keep = qEnvironmentVariable("VELMORA_KEEP_PDF");
    // A PDF is written only when the variable is set, and the file is named after the layout.
    if (!keep.isEmpty())
        QVERIFY(document.writePdf(keep + QLatin1Char('/') + name + QStringLiteral(".pdf"), title));
}

VEL_DB_TEST_MAIN(TestPayableFeeTemplates)
#include "tst_payablefeetemplates.moc"
