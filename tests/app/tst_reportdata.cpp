// Reports and exports fed by real statements on both engines: field names in
// the engine's spelling, numbers, texts and dates as the driver returns them.

#include "app/gridexport.h"
#include "app/rules/numberformat.h"
#include "app/report/reports.h"
#include "dbtestmain.h"
#include "testdatabase.h"
#include "xlsxsheet.h"

#include <QDate>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs pdftotext with -layout and "-" as the output, so the text arrives on standard output and
// each printed row stays on one line. The area test relies on that to find a value on the same
// line as its name. It waits at most 60 seconds and returns whatever was read, which is an empty
// string if nothing was.
QString pdfText(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Runs a query that is already prepared. On failure the driver's error text goes to the test log
// before false is returned, so a failing QVERIFY(exec(q)) shows why the statement was refused.
bool exec(QSqlQuery &query)
{
    if (query.exec())
        return true;
    qWarning("%s", qPrintable(query.lastError().text()));
    return false;
}

}  // namespace

class TestReportData : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void areaListPrintsFromTheTable();
    void feeListPrintsFromTheTable();
    void exportKeepsTheTypesOfTheColumns();

private:
    void addArea(const QString &code, const QString &name, double buildings, int rooms, const QString &memo);
    void addFee(const QString &code, const QString &name, double price);

    // Created in init and deleted in cleanup, so every test function works on a TestDatabase of
    // its own.
    TestDatabase *m_db = nullptr;
    // One folder serves the whole run. Output names carry TestDatabase::engineName(), so files
    // from the two engines never share a name.
    QTemporaryDir m_dir;
};

// When VELMORA_SOURCE_DIR is unset, the report template folder is left as it was.
void TestReportData::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString source = qEnvironmentVariable("VELMORA_SOURCE_DIR");
    if (!source.isEmpty())
        setReportTemplateDir(source + QStringLiteral("/Qr"));
}

void TestReportData::init()
{
    m_db = new TestDatabase;
    QVERIFY(m_db->isValid());
}

void TestReportData::cleanup()
{
    delete m_db;
    m_db = nullptr;
}

// The address is the name with 路 appended, so 阳光小区 gives 阳光小区路. buildings is a double, so a
// fractional count such as 12.5 reaches the table.
void TestReportData::addArea(const QString &code, const QString &name, double buildings, int rooms,
                             const QString &memo)
{
    QSqlQuery q(m_db->db());
    q.prepare(QStringLiteral("insert into T_XQinfo(F_code, F_name, F_address, F_LDamount, F_FJamount, F_mem1) "
                             "values(:code, :name, :address, :ld, :fj, :mem1)"));
    q.bindValue(QStringLiteral(":code"), code);
    q.bindValue(QStringLiteral(":name"), name);
    q.bindValue(QStringLiteral(":address"), QStringLiteral("%1路").arg(name));
    q.bindValue(QStringLiteral(":ld"), buildings);
    q.bindValue(QStringLiteral(":fj"), rooms);
    q.bindValue(QStringLiteral(":mem1"), memo);
    QVERIFY(exec(q));
}

// Charge type, cycle and area are the same for every fee, so only code, name and price differ
// between rows.
void TestReportData::addFee(const QString &code, const QString &name, double price)
{
    QSqlQuery q(m_db->db());
    q.prepare(QStringLiteral("insert into T_FYinfo(F_code, F_name, F_SFtype, F_SFprice, F_SFcycle, F_XQname) "
                             "values(:code, :name, :type, :price, :cycle, :area)"));
    q.bindValue(QStringLiteral(":code"), code);
    q.bindValue(QStringLiteral(":name"), name);
    q.bindValue(QStringLiteral(":type"), QStringLiteral("按面积"));
    q.bindValue(QStringLiteral(":price"), price);
    q.bindValue(QStringLiteral(":cycle"), QStringLiteral("月"));
    q.bindValue(QStringLiteral(":area"), QStringLiteral("阳光小区"));
    QVERIFY(exec(q));
}

void TestReportData::areaListPrintsFromTheTable()
{
    // Code 002 is inserted first, so only the order by F_code in the query can put 阳光小区 before
    // 翠湖花园 in the print.
    addArea(QStringLiteral("002"), QStringLiteral("翠湖花园"), 6, 144, QStringLiteral("二期在建"));
    addArea(QStringLiteral("001"), QStringLiteral("阳光小区"), 12.5, 480, QString());
    QSqlQueryModel model;
    model.setQuery(QStringLiteral("select * from T_XQinfo order by F_code"), m_db->db());
    QVERIFY(!model.lastError().isValid());

    // master points at the model on this stack frame, which has to outlive the render.
    ReportData data;
    data.master = &model;
    const QString pdf = m_dir.filePath(QStringLiteral("areas-%1.pdf").arg(TestDatabase::engineName()));
    QVERIFY(RenderReportToPdf(QStringLiteral("frXQinfoGL"), data, pdf));
    // The check comes after rendering, so without pdftotext the rendering is still tested and only
    // the text check is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed: PDF text not checked");
    const QString text = pdfText(pdf);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Both stay -1 when a name is never printed. If a name appears on several lines, the last such
    // line wins.
    int sunny = -1;
    int lake = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(QStringLiteral("阳光小区")))
            sunny = i;
        if (lines.at(i).contains(QStringLiteral("翠湖花园")))
            lake = i;
    }
    QVERIFY2(sunny >= 0 && lake > sunny, qPrintable(text));
    // 12.5 and 480 must be on the 阳光小区 line itself. The totals checked below are 6 + 12.5 = 18.5
    // and 144 + 480 = 624.
    QVERIFY2(lines.at(sunny).contains(QStringLiteral("12.5")) && lines.at(sunny).contains(QStringLiteral("480")),
             qPrintable(lines.at(sunny)));
    QVERIFY2(lines.at(lake).contains(QStringLiteral("二期在建")), qPrintable(lines.at(lake)));
    // The summary adds the counts of both areas.
    QVERIFY2(text.contains(QStringLiteral("18.5")) && text.contains(QStringLiteral("624")), qPrintable(text));
}

void TestReportData::feeListPrintsFromTheTable()
{
    // The expected pieces show the price format: 1.2 is padded to ￥1.20, while 1234.5678 keeps all
    // four decimals and gains a thousands separator, giving ￥1,234.5678.
    addFee(QStringLiteral("001"), QStringLiteral("物业管理费"), 1.2);
    addFee(QStringLiteral("002"), QStringLiteral("电梯费"), 1234.5678);
    QSqlQueryModel model;
    model.setQuery(QStringLiteral("select * from T_FYinfo order by F_code"), m_db->db());
    ReportData data;
    data.master = &model;
    const QString pdf = m_dir.filePath(QStringLiteral("fees-%1.pdf").arg(TestDatabase::engineName()));
    QVERIFY(RenderReportToPdf(QStringLiteral("frFYinfoGL"), data, pdf));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed: PDF text not checked");
    const QString text = pdfText(pdf);
    // Each piece only has to appear somewhere in the text. The failure message names the missing
    // piece and prints the whole text. 共 2 个费用项目 counts the two fees inserted above.
    for (const QString &piece : {QStringLiteral("物业管理费"), QStringLiteral("￥1.20"), QStringLiteral("电梯费"),
                                 QStringLiteral("￥1,234.5678"), QStringLiteral("按面积"),
                                 QStringLiteral("共 2 个费用项目")})
        QVERIFY2(text.contains(piece), qPrintable(piece + QStringLiteral(" not in:\n") + text));
}

void TestReportData::exportKeepsTheTypesOfTheColumns()
{
    // Skipped before anything is inserted. As the skip message says, the written workbook is read
    // back through unzip.
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        QSKIP("unzip is not installed: the workbook cannot be read back");
    QSqlQuery q(m_db->db());
    q.prepare(QStringLiteral("insert into T_wyFYrec(F_FZcode, F_SFname, F_SFdate, F_editDate, F_amount, F_totalPrice) "
                             "values(:code, :name, :sfdate, :edit, :amount, :total)"));
    q.bindValue(QStringLiteral(":code"), QStringLiteral("0101"));
    q.bindValue(QStringLiteral(":name"), QStringLiteral("水费"));
    // The test expects C2 to be absent from the sheet, so this date is exported as an empty cell
    // rather than as a date.
    q.bindValue(QStringLiteral(":sfdate"), QDate(1900, 8, 14));
    // Read back from D2 as day number 45356. That is 45292 for the first day of that year, plus 31
    // for January, 29 for the leap February and 4 more.
    q.bindValue(QStringLiteral(":edit"), QDate(2024, 3, 5));
    q.bindValue(QStringLiteral(":amount"), 12.5);
    q.bindValue(QStringLiteral(":total"), 37.5);
    QVERIFY(exec(q));

    QSqlQuery select(m_db->db());
    QVERIFY(select.exec(QStringLiteral("select F_FZcode, F_SFname, F_SFdate, F_editDate, F_amount, F_totalPrice "
                                       "from T_wyFYrec")));
    GridSnapshot grid;
    // One entry per selected column, where empty means no display format. The date and money
    // columns get a format so that their exported cells carry a number format.
    const QStringList formats{QString(), QString(), QString(), QStringLiteral("yyyy-mm-dd"), QString(),
                              QStringLiteral("￥,0.00")};
    for (int c = 0; c < formats.size(); ++c) {
        GridSnapshotColumn column;
        // Field names come from the driver's record, so captions use the engine's own spelling of
        // the columns.
        column.fieldName = select.record().fieldName(c);
        column.caption = column.fieldName;
        column.displayFormat = formats.at(c);
        grid.columns << column;
    }
    while (select.next()) {
        QList<QVariant> row;
        // Values are kept exactly as the driver returns them, so the cell types in the workbook
        // follow the driver's QVariant types.
        for (int c = 0; c < formats.size(); ++c)
            row << select.value(c);
        grid.rows << row;
    }
    // Exactly one row, the one inserted above.
    QCOMPARE(grid.rows.size(), 1);

    const QString path = m_dir.filePath(QStringLiteral("fees-%1.xlsx").arg(TestDatabase::engineName()));
    QString error;
    QVERIFY2(WriteGridXlsx(grid, QStringLiteral("物业应交费用统计列表"), path, &error), qPrintable(error));
    XlsxSheet sheet;
    QVERIFY2(sheet.load(path, &error), qPrintable(error));
    // A2 must stay text, because the code 0101 stored as a number would lose its leading zero.
    QVERIFY(sheet.cell(QStringLiteral("A2")).isString);
    QCOMPARE(sheet.text(QStringLiteral("A2")), QStringLiteral("0101"));
    QCOMPARE(sheet.text(QStringLiteral("B2")), QStringLiteral("水费"));
    QVERIFY(!sheet.has(QStringLiteral("C2")));   // the empty-date marker
    QCOMPARE(sheet.cell(QStringLiteral("D2")).number, 45356.0);
    QCOMPARE(sheet.cell(QStringLiteral("D2")).numFmt, QStringLiteral("yyyy-mm-dd"));
    QVERIFY(!sheet.cell(QStringLiteral("E2")).isString);
    QCOMPARE(sheet.cell(QStringLiteral("E2")).number, 12.5);
    QVERIFY(!sheet.cell(QStringLiteral("F2")).isString);
    QCOMPARE(sheet.cell(QStringLiteral("F2")).number, 37.5);
    // The money cell's format must equal what NumberFormat::toExcel makes of the grid's display
    // format ￥,0.00.
    QCOMPARE(sheet.cell(QStringLiteral("F2")).numFmt, NumberFormat::toExcel(QStringLiteral("￥,0.00")));
}

VEL_DB_TEST_MAIN(TestReportData)
#include "tst_reportdata.moc"
