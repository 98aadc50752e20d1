/*
 * Checks three report layouts used by the shared-meter and shared-fee windows by rendering them
 * from test data. Each data row names a layout file, a master query, an optional detail query with
 * the key field joining them, and strings the first page must contain. The test finds the layout
 * under the source tree's Qr folder, fills its own database with two meters and one record with
 * three shares, runs ReportEngine with master and detail query models, and searches the first
 * page's text.
 */
#include "app/report/reportengine.h"
#include "app/report/reporttemplatefile.h"
#include "dbtestmain.h"
#include "sharedfeefixture.h"

#include <QSqlQueryModel>

using namespace sharedfeefixture;

// The report layouts of the shared-meter and shared-fee windows: meters with
// their households, the list of records, and each record with its shares.
class TestSharedFeeTemplates : public QObject {
    Q_OBJECT

private slots:
    void templatePrintsTheRows_data();
    void templatePrintsTheRows();
};

void TestSharedFeeTemplates::templatePrintsTheRows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("masterSql");
    QTest::addColumn<QString>("detailSql");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("expected");

    // GT01 over two houses and GT02 over one, each followed by its households and its household
    // count.
    QTest::newRow("meters with households")
        << "frGTFYinfoGL" << "select * from T_GTinfo order by F_code"
        << "select * from T_GTdetail order by F_ID" << "F_code"
        << QStringList{"公摊费用项目列表", "GT01", "一号楼水表", "业主1-101", "业主2-101", "分摊用户 2 户", "GT02",
                       "分摊用户 1 户"};
    // The record list has no detail query or key; only master rows and the date text are printed.
    QTest::newRow("record list") << "frGTFYscgl" << "select * from T_wyGTrec order by F_ID" << QString() << QString()
                                 << QStringList{"公摊费用记录列表", "统计日期：自 2030-01-01", "费用项目：水费",
                                                "GT01", "100.00"};
    // The record and its shares are joined on F_GTid; the expected 33.34 is the first share, and
    // 100.00 the total.
    QTest::newRow("record with shares")
        << "frGTFYscgl1" << "select * from T_wyGTrec order by F_ID"
        << "select * from T_wyFYrec order by F_ID" << "F_GTid"
        << QStringList{"公摊费用分布表格", "00000001", "业主1-101", "33.34", "合  计", "100.00"};
}

void TestSharedFeeTemplates::templatePrintsTheRows()
{
    QFETCH(QString, name);
    QFETCH(QString, masterSql);
    QFETCH(QString, detailSql);
    QFETCH(QString, key);
    QFETCH(QStringList, expected);
    const QString source = qEnvironmentVariable("VELMORA_SOURCE_DIR");
    // The layouts are read from the source tree, so a run without the variable skips rather than
    // fails.
    if (source.isEmpty())
        QSKIP("VELMORA_SOURCE_DIR is not set: run this test through ctest");
    // An empty path means no layout of that name was found in the Qr folder.
    const QString path = ReportTemplateFile::find(source + QStringLiteral("/Qr"), name);
    QVERIFY2(!path.isEmpty(), qPrintable(name));
    ReportTemplate report;
    QString error;
    QVERIFY2(ReportTemplateFile::load(path, &report, &error), qPrintable(error));

    // A local database used by this test only; there is no init, so every data row builds its own.
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    const QList<int> houses{addHouse(QStringLiteral("1"), QStringLiteral("101")),
                            addHouse(QStringLiteral("2"), QStringLiteral("101")),
                            addHouse(QStringLiteral("2"), QStringLiteral("102"))};
    // mid(0, 2) gives GT01 the first two houses and mid(2) gives GT02 the third.
    addMeter(QStringLiteral("GT01"), QStringLiteral("一号楼水表"), kWater, 1000, houses.mid(0, 2));
    addMeter(QStringLiteral("GT02"), QStringLiteral("二号楼电表"), kPower, 20, houses.mid(2));
    insertRow(QStringLiteral("T_wyGTrec"), {{QStringLiteral("F_GTid"), QStringLiteral("00000001")},
                                            {QStringLiteral("F_GTcode"), QStringLiteral("GT01")},
                                            {QStringLiteral("F_GTname"), QStringLiteral("一号楼水表")},
                                            {QStringLiteral("F_GThs"), 3},
                                            {QStringLiteral("F_amount"), 125.0},
                                            {QStringLiteral("F_price"), 0.8},
                                            {QStringLiteral("F_totalPrice"), 100.0},
                                            {QStringLiteral("F_SFtype"), kUsage},
                                            {QStringLiteral("F_SFname"), kWater}});
    // 33.34 + 33.33 + 33.33 adds up to the record's 100.00.
    const double shares[] = {33.34, 33.33, 33.33};
    for (int i = 0; i < 3; ++i)
        insertRow(QStringLiteral("T_wyFYrec"), {{QStringLiteral("F_mainID"), houses.at(i)},
                                                {QStringLiteral("F_FZname"), i == 0 ? QStringLiteral("业主1-101")
                                                                                    : QStringLiteral("业主2-10%1").arg(i)},
                                                {QStringLiteral("F_amount"), 125.0 / 3},
                                                {QStringLiteral("F_totalPrice"), shares[i]},
                                                {QStringLiteral("F_GTflag"), 1},
                                                {QStringLiteral("F_GTid"), QStringLiteral("00000001")}});

    QSqlQueryModel master;
    master.setQuery(masterSql, tdb.db());
    QSqlQueryModel detail;
    ReportData data;
    data.master = &master;
    // With a detail query the engine repeats detail rows under each master row whose key field
    // matches; the field has the same name on both sides.
    if (!detailSql.isEmpty()) {
        detail.setQuery(detailSql, tdb.db());
        data.detail = &detail;
        data.masterKeyField = key;
        data.detailKeyField = key;
    }
    // The same range text is given both as the text of object MemoDate and as variable memDate;
    // the record-list row expects its start.
    const QString range = QStringLiteral("统计日期：自 2030-01-01 至 2030-01-31");
    data.objectTexts.insert(QStringLiteral("MemoDate"), range);
    data.variables.insert(QStringLiteral("memDate"), range);
    const ReportDocument document = ReportEngine::run(report, data);
    QVERIFY(document.pageCount() >= 1);
    // Only the first page is searched; every expected string must appear there.
    const QString text = document.pageText(0);
    for (const QString &e : expected)
        QVERIFY2(text.contains(e), qPrintable(e + QStringLiteral(" in ") + text));

    // A look at the page: VELMORA_KEEP_PDF names a folder to keep it in.
    const QString keep = qEnvironmentVariable("VELMORA_KEEP_PDF");
    if (!keep.isEmpty())
        QVERIFY(document.writePdf(keep + QLatin1Char('/') + name + QStringLiteral(".pdf"), name));
}

VEL_DB_TEST_MAIN(TestSharedFeeTemplates)
#include "tst_sharedfeetemplates.moc"
