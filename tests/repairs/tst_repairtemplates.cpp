/*
 * Loads each report template shipped for the repair and store windows from the source tree's Qr
 * folder and runs ReportEngine on it. The data comes from a fresh test database holding three rows
 * of the template's table and one part row for the first repair. Each data row gives the template
 * name, the table, the title expected on the first page, and whether the template is a
 * master-detail sheet linked by F_code. Only the first page's text is inspected, plus the page
 * count for the sheet.
 */
#include "app/report/reportengine.h"
#include "app/report/reporttemplatefile.h"
#include "dbtestmain.h"

#include <QSqlQuery>
#include <QSqlQueryModel>

// The report layouts shipped for the repair and store windows load and print
// their windows' rows; the repair sheet prints a repair with its parts.
class TestRepairTemplates : public QObject {
    Q_OBJECT

private slots:
    void templatePrintsTheRows_data();
    void templatePrintsTheRows();
};

void TestRepairTemplates::templatePrintsTheRows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("withParts");
    // The first column is the template name that ReportTemplateFile::find looks up in the Qr
    // folder, not a file path.
    QTest::newRow("repair list") << "frCltBXgl" << "t_ZHBX" << "用户报修记录列表" << false;
    QTest::newRow("repair sheet") << "frCltBXgl1" << "t_ZHBX" << "住 户 报 修 申 报 表" << true;
    QTest::newRow("repair statistics") << "frBXdetailTj" << "t_ZHBX" << "住户报修统计列表" << false;
    QTest::newRow("parts list") << "frGoodList" << "T_PJinfo" << "配件资料统计列表" << false;
    QTest::newRow("stock statistics") << "frKCPJdetailTJ" << "T_PJinfo" << "库存配件查询汇总统计" << false;
}

void TestRepairTemplates::templatePrintsTheRows()
{
    QFETCH(QString, name);
    QFETCH(QString, table);
    QFETCH(QString, title);
    QFETCH(bool, withParts);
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
    QSqlQuery q(tdb.db());
    // One prepared insert, bound three times, gives the codes C1, C2 and C3 in the same area. The
    // table name comes from the data row, so the same code fills both repair and part tables.
    QVERIFY(q.prepare(QStringLiteral("insert into %1(F_code, F_XQname) values(:code, '阳光小区')").arg(table)));
    for (int i = 1; i <= 3; ++i) {
        q.bindValue(QStringLiteral(":code"), QStringLiteral("C%1").arg(i));
        QVERIFY(q.exec());
    }
    // Only C1 gets a part row, so on the sheet the first repair carries a part and the others
    // none.
    QVERIFY(q.exec(QStringLiteral("insert into t_ZHBXdetail(F_code,F_PJcode,F_PJname,F_amount,F_price,F_totalprice) "
                                  "values('C1','P7','水龙头',2,15,30)")));
    QSqlQueryModel rows;
    rows.setQuery(QStringLiteral("select * from %1 order by F_code").arg(table), tdb.db());
    QSqlQueryModel parts;
    parts.setQuery(QStringLiteral("select * from t_ZHBXdetail where F_code = 'C1'"), tdb.db());
    ReportData data;
    data.master = &rows;
    // Only the sheet gets the detail model. F_code on both sides ties each repair to its part
    // rows.
    if (withParts) {
        data.detail = &parts;
        data.masterKeyField = QStringLiteral("F_code");
        data.detailKeyField = QStringLiteral("F_code");
    }
    const ReportDocument document = ReportEngine::run(report, data);
    QVERIFY(document.pageCount() >= 1);
    // Rows are ordered by F_code, so the first page always starts with C1.
    const QString text = document.pageText(0);
    QVERIFY2(text.contains(title), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("C1")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("阳光小区")));
    // The sheet prints one repair per page, so its first page must show C1's part. List layouts
    // must instead show all three codes on the first page.
    if (withParts) {
        QVERIFY2(text.contains(QStringLiteral("水龙头")), qPrintable(text));
        QCOMPARE(document.pageCount(), 3);   // one sheet a repair
    } else {
        for (int i = 2; i <= 3; ++i)
            QVERIFY2(text.contains(QStringLiteral("C%1").arg(i)), qPrintable(text));
    }
}

VEL_DB_TEST_MAIN(TestRepairTemplates)
#include "tst_repairtemplates.moc"
