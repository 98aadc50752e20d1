// The report engine: template files, expressions, page layout, master-detail
// printing and PDF output of the shipped templates.

#include "pdfpages.h"
#include "app/report/reportdataset.h"
#include "app/report/reportengine.h"
#include "app/report/reportexpander.h"
#include "app/report/reports.h"
#include "app/report/reporttemplatefile.h"

#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A model whose column names are the field names, like a QSqlQueryModel.
QStandardItemModel *makeModel(const QStringList &fields, const QList<QVariantList> &rows,
                              QObject *parent)
{
    // The model is sized up front, and every cell gets an item. A row shorter than the field list
    // gets an invalid QVariant from QList::value, so those cells read as null fields. The parent
    // owns the model, so each test deletes it with its local owner object.
    auto *model = new QStandardItemModel(int(rows.size()), int(fields.size()), parent);
    model->setHorizontalHeaderLabels(fields);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < fields.size(); ++c) {
            auto *item = new QStandardItem;
            // QStandardItem keeps EditRole and DisplayRole as one value, so index().data() returns
            // what is stored here.
            item->setData(rows.at(r).value(c), Qt::EditRole);
            model->setItem(r, c, item);
        }
    }
    return model;
}

// Builds one printable text item. Positions and sizes are in millimetres, as the page arithmetic
// in rowsFlowOverPages shows. The defaults give a 60 × 6 item at the band's left edge, with y left
// at the ReportItem default.
ReportItem textItem(const QString &text, double x = 0, double width = 60, double height = 6)
{
    ReportItem item;
    item.text = text;
    item.x = x;
    item.width = width;
    item.height = height;
    return item;
}

// Builds a band of one type with a fixed height and its items.
ReportBand band(ReportBand::Type type, double height, const QList<ReportItem> &items)
{
    ReportBand b;
    b.type = type;
    b.height = height;
    b.items = items;
    return b;
}

// The text of a PDF as pdftotext reads it, or a null string without the tool.
QString pdfText(const QString &path)
{
    // A missing tool gives a null string, and callers QSKIP on isNull(). A run that fails or times
    // out instead gives a non-null marker text, so the later contains() checks fail rather than
    // skip.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return QString();
    QProcess process;
    // "-layout" keeps the printed arrangement of the text, and "-" sends the text to standard
    // output rather than to a file.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The templates of the source tree when known, else those beside the program.
void useShippedTemplates()
{
    // Several tests point the template folder at a temporary directory. They call this again
    // afterwards so that later tests see the shipped templates.
    const QString source = qEnvironmentVariable("VELMORA_SOURCE_DIR");
    setReportTemplateDir(source.isEmpty() ? QString() : source + QStringLiteral("/Qr"));
}

}  // namespace

// Qt Test runs these slots in declaration order. Each slot named X_data supplies the rows for its
// slot X.
class TestReport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void templateNames_data();
    void templateNames();
    void templateFileRoundTrip();
    void brokenFileIsRefused();

    void expressions_data();
    void expressions();

    void rowsFlowOverPages();
    void stretchingTextGrowsItsBand();
    void masterDetail_data();
    void masterDetail();
    void detailOnlyTemplatePrintsEveryDetailRow();
    void namedObjectsTakeTheirText();

    void missingTemplateGivesOneEmptyPage();
    void shippedTemplatesPrintTheirLists_data();
    void shippedTemplatesPrintTheirLists();
    void variablesReachThePdf();

private:
    // Holds the PDFs and templates that outlive one test function. It is removed when the test
    // object is destroyed.
    QTemporaryDir m_dir;
};

void TestReport::initTestCase()
{
    // Every test that writes into m_dir depends on this directory existing.
    QVERIFY(m_dir.isValid());
    useShippedTemplates();
}

void TestReport::templateNames_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("base");
    // baseName drops any folder part and the extension, and keeps the letter case. The folder part
    // may use backslashes or slashes.
    QTest::newRow("plain") << "frFYinfoGL" << "frFYinfoGL";
    QTest::newRow("old path and extension") << "\\Qr\\frFYinfoGL.fr3" << "frFYinfoGL";
    QTest::newRow("other case") << "Qr/frfyinfogl.vrt" << "frfyinfogl";
}

void TestReport::templateNames()
{
    QFETCH(QString, asked);
    QFETCH(QString, base);
    QCOMPARE(ReportTemplateFile::baseName(asked), base);

    // One file, spelled in yet another case, answers every spelling.
    QTemporaryDir dir;
    QVERIFY(ReportTemplateFile::save(dir.filePath(QStringLiteral("FRFYInfoGl.vrt")), ReportTemplate()));
    QCOMPARE(ReportTemplateFile::find(dir.path(), asked), dir.filePath(QStringLiteral("FRFYInfoGl.vrt")));
    QCOMPARE(ReportTemplateFile::pathForSave(dir.path(), asked),
             dir.filePath(QStringLiteral("FRFYInfoGl.vrt")));
    // A longer name that merely starts with the same text does not match.
    QVERIFY(ReportTemplateFile::find(dir.path(), QStringLiteral("frFYinfoGL1")).isEmpty());
    // With no match, pathForSave gives the asked base name plus ".vrt" inside the folder.
    QCOMPARE(ReportTemplateFile::pathForSave(dir.path(), QStringLiteral("frFYinfoGL1")),
             dir.filePath(QStringLiteral("frFYinfoGL1.vrt")));
}

// Every item and page property is set to a value other than its default. Comparing the JSON of the
// saved and the reloaded template then catches any property the file format loses.
void TestReport::templateFileRoundTrip()
{
    ReportTemplate report;
    report.pageSize = QPageSize::A5;
    report.orientation = QPageLayout::Landscape;
    // QMarginsF takes left, top, right and bottom. The 14.5 checks that fractional millimetres
    // survive.
    report.margins = QMarginsF(12, 8, 6, 14.5);
    ReportItem title = textItem(QStringLiteral("小区信息 [memDate]"), 3.5, 120, 9);
    title.name = QStringLiteral("memTitle");
    title.fontSize = 16;
    title.bold = true;
    title.italic = true;
    title.underline = true;
    title.alignment = Qt::AlignRight | Qt::AlignBottom;
    title.frame = ReportItem::FrameLeft | ReportItem::FrameBottom;
    title.frameWidth = 0.5;
    title.wordWrap = false;
    title.stretch = true;
    title.displayFormat = QStringLiteral("￥,0.00");
    title.textColor = QColor(QStringLiteral("#123456"));
    title.background = QColor(QStringLiteral("#eeeeee"));
    ReportItem line;
    line.kind = ReportItem::Kind::Line;
    line.width = 100;
    line.height = 0;
    report.bands << band(ReportBand::Type::ReportTitle, 20, {title, line})
                 << band(ReportBand::Type::PageFooter, 7, {textItem(QStringLiteral("[Page]"))});

    const QString path = m_dir.filePath(QStringLiteral("roundtrip.vrt"));
    QVERIFY(ReportTemplateFile::save(path, report));
    ReportTemplate back;
    QVERIFY(ReportTemplateFile::load(path, &back));
    QCOMPARE(ReportTemplateFile::toJson(back), ReportTemplateFile::toJson(report));
    QCOMPARE(back.pageSize, QPageSize::A5);
    QCOMPARE(back.orientation, QPageLayout::Landscape);
    QCOMPARE(back.margins, QMarginsF(12, 8, 6, 14.5));
    QCOMPARE(back.bands.size(), 2);
    const ReportItem &t = back.bands.at(0).items.at(0);
    QCOMPARE(t.text, title.text);
    QCOMPARE(t.alignment, Qt::AlignRight | Qt::AlignBottom);
    QCOMPARE(t.frame, int(ReportItem::FrameLeft | ReportItem::FrameBottom));
    QCOMPARE(t.background, title.background);
    // The line item never got a background. It must load as an invalid colour rather than as some
    // concrete colour.
    QVERIFY(!back.bands.at(0).items.at(1).background.isValid());
    QCOMPARE(back.bands.at(0).items.at(1).kind, ReportItem::Kind::Line);
}

void TestReport::brokenFileIsRefused()
{
    ReportTemplate out;
    // Both text that is not JSON and JSON that names another format are refused.
    QVERIFY(!ReportTemplateFile::fromJson("{ not json", &out));
    QVERIFY(!ReportTemplateFile::fromJson(R"({"format":"something-else","bands":[]})", &out));

    // A template a newer program saved is refused, not read in part.
    QJsonObject newer = QJsonDocument::fromJson(ReportTemplateFile::toJson(ReportTemplate::empty())).object();
    newer.insert(QStringLiteral("version"), 99);
    QString why;
    QVERIFY(!ReportTemplateFile::fromJson(QJsonDocument(newer).toJson(), &out, &why));
    // The refusal comes with a reason, and the reason must contain the expected phrase about a
    // newer version.
    QVERIFY2(why.contains(QStringLiteral("较新版本")), qPrintable(why));

    // An unreadable template in the folder prints nothing and is named with the reason.
    QTemporaryDir dir;
    QFile broken(dir.filePath(QStringLiteral("frBroken.vrt")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("<<<");
    broken.close();
    // The folder is redirected so that the broken file is the one found. useShippedTemplates below
    // restores it.
    setReportTemplateDir(dir.path());
    const QString pdf = dir.filePath(QStringLiteral("broken.pdf"));
    QString error;
    // The error must name the file and contain the word for damaged. No PDF may be left behind.
    QVERIFY(!RenderReportToPdf(QStringLiteral("frBroken"), ReportData(), pdf, &error));
    QVERIFY2(error.contains(QStringLiteral("frBroken.vrt")) && error.contains(QStringLiteral("损坏")), qPrintable(error));
    QVERIFY(!QFileInfo::exists(pdf));
    useShippedTemplates();
}

void TestReport::expressions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    // Rows below use the dataset names frxDBDataSet1, master and frxDM for the master. They use
    // frxDBDataSet2, detail and frxDD for the detail. The master's current row is the second one.
    QTest::newRow("field of the first set") << "[frxDBDataSet1.F_name]" << "" << "阳光小区";
    QTest::newRow("field names in any case") << "[FRXdbDATASET1.f_NAME]" << "" << "阳光小区";
    QTest::newRow("quoted field, alias") << "[frxDM.\"F_name\"]" << "" << "阳光小区";
    QTest::newRow("text around fields") << "小区：[master.F_code]/[master.F_name]。" << ""
                                       << "小区：002/阳光小区。";
    // "￥,0.00" adds thousands separators and two decimals, so 1234.5 becomes ￥1,234.50.
    QTest::newRow("number in a display format") << "[frxDBDataSet1.F_price]" << "￥,0.00" << "￥1,234.50";
    // With no format, a number prints in its shortest form: 1234.5, not 1234.50.
    QTest::newRow("number without format") << "[frxDBDataSet1.F_price]" << "" << "1234.5";
    // The string 1900-08-14 counts as the empty date and expands to nothing. The "[[" and the
    // final "]" stay as literal text, giving "[]".
    QTest::newRow("empty-date marker prints nothing") << "[[[frxDBDataSet1.F_date]]" << ""
                                                      << "[]";
    QTest::newRow("real date") << "[frxDBDataSet1.F_real]" << "" << "2024-03-05";
    // Null fields and unknown fields both expand to an empty string.
    QTest::newRow("null field") << "<[frxDBDataSet1.F_null]>" << "" << "<>";
    QTest::newRow("unknown field") << "<[frxDBDataSet1.F_nothing]>" << "" << "<>";
    QTest::newRow("variable, any case") << "[MEMDATE]" << "" << "统计日期：自 2024-01-01 至 2024-01-31";
    // An unknown variable also vanishes without leaving its brackets.
    QTest::newRow("unknown variable") << "a[Csz15]b" << "" << "ab";
    // SUM runs over every detail row: 10 + 20.25 + 30 = 60.25, shown with the format "0.00".
    QTest::newRow("sum of a detail field") << "[SUM(frxDBDataSet2.F_totalPrice)]" << "0.00" << "60.25";
    QTest::newRow("count of a set") << "[COUNT(frxDD)]" << "" << "3";
    // The detail column is named f_totalprice. Field lookup ignores case, so both spellings reach
    // it.
    QTest::newRow("sum of a field PostgreSQL names in lower case")
        << "[SUM(detail.f_totalprice)]" << "" << "60.25";
    QTest::newRow("page and line") << "[Page]/[TotalPages] #[Line]" << "" << "4/9 #7";
    QTest::newRow("today") << "[Date]" << "" << QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Text that has no closing bracket is copied unchanged.
    QTest::newRow("unclosed bracket stays") << "a [b" << "" << "a [b";
}

void TestReport::expressions()
{
    QFETCH(QString, text);
    QFETCH(QString, format);
    QFETCH(QString, expected);

    // Parents both models, so they are deleted when the test function returns.
    QObject owner;
    // The second row is the current one; PostgreSQL-style lower-case names in the detail.
    ReportDataSet master(makeModel(
        {QStringLiteral("F_code"), QStringLiteral("F_name"), QStringLiteral("F_price"),
         QStringLiteral("F_date"), QStringLiteral("F_real"), QStringLiteral("F_null")},
        {{QStringLiteral("001"), QStringLiteral("其他"), 1.0, QString(), QVariant(), QVariant()},
         {QStringLiteral("002"), QStringLiteral("阳光小区"), 1234.5, QStringLiteral("1900-08-14"),
          QDate(2024, 3, 5), QVariant()}},
        &owner));
    // Three detail rows give COUNT 3 and a SUM of 60.25.
    ReportDataSet detail(makeModel({QStringLiteral("f_totalprice")},
                                   {{10.0}, {20.25}, {30.0}}, &owner));
    ReportContext context;
    context.master = &master;
    context.detail = &detail;
    context.masterRow = 1;
    context.page = 4;
    // The total page count is passed as text. In a real run it is only known after layout.
    context.totalPages = QStringLiteral("9");
    context.line = 7;
    // "[MEMDATE]" must still find memDate, so variables go through foldVariables rather than
    // straight into the map.
    context.variables = ReportExpander::foldVariables(
        {{QStringLiteral("memDate"), QStringLiteral("统计日期：自 2024-01-01 至 2024-01-31")}});
    // The format argument applies to the whole expansion. An empty format leaves values
    // unformatted.
    QCOMPARE(ReportExpander::expand(text, context, format), expected);
}

void TestReport::rowsFlowOverPages()
{
    QObject owner;
    QList<QVariantList> rows;
    // Codes are zero-padded to three digits, R001 to R095, so each printed line can be checked
    // exactly.
    for (int i = 1; i <= 95; ++i)
        rows << QVariantList{QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'))};
    auto *model = makeModel({QStringLiteral("F_code")}, rows, &owner);

    ReportTemplate report;   // A4 portrait, 10 mm margins: 277 mm of height
    report.bands << band(ReportBand::Type::ReportTitle, 20, {textItem(QStringLiteral("标题"))})
                 << band(ReportBand::Type::PageHeader, 10, {textItem(QStringLiteral("页眉"))})
                 << band(ReportBand::Type::ColumnHeader, 7, {textItem(QStringLiteral("编号"))})
                 << band(ReportBand::Type::MasterData, 10, {textItem(QStringLiteral("[Line]:[frxDBDataSet1.F_code]"))})
                 << band(ReportBand::Type::ReportSummary, 10, {textItem(QStringLiteral("共[COUNT(master)]条"))})
                 << band(ReportBand::Type::PageFooter, 10, {textItem(QStringLiteral("第[Page]页/共[TotalPages]页"))});
    ReportData data;
    data.master = model;
    const ReportDocument doc = ReportEngine::run(report, data);

    // Page 1: 277 - 10 footer - 20 title - 10 - 7 = 230 mm: 23 rows; later pages 25 rows.
    QCOMPARE(doc.pageCount(), 4);
    QStringList printed;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const QStringList lines = doc.pageText(p).split(QLatin1Char('\n'));
        // The report title prints once. The page header and column header repeat on every page.
        QCOMPARE(lines.count(QStringLiteral("标题")), p == 0 ? 1 : 0);
        QCOMPARE(lines.count(QStringLiteral("页眉")), 1);
        QCOMPARE(lines.count(QStringLiteral("编号")), 1);
        // The footer is each page's last line. TotalPages shows the final count of 4 even on page
        // 1.
        QCOMPARE(lines.last(), QStringLiteral("第%1页/共4页").arg(p + 1));
        for (const QString &line : lines) {
            // Only data rows contain an ASCII colon, so this collects exactly the MasterData
            // lines.
            if (line.contains(QLatin1Char(':')))
                printed << line;
        }
        // Nothing runs into the page footer.
        for (const ReportDocument::Placed &placed : doc.pages.at(p)) {
            // Everything except the footer must end above 297 − 10 margin − 10 footer = 277 mm.
            // The 0.01 allows for floating-point error.
            if (!placed.text.startsWith(QStringLiteral("第")))
                QVERIFY2(placed.rect.bottom() <= 297 - 10 - 10 + 0.01, qPrintable(placed.text));
        }
    }
    QCOMPARE(printed.size(), 95);
    for (int i = 0; i < printed.size(); ++i)
        QCOMPARE(printed.at(i), QStringLiteral("%1:R%2").arg(i + 1).arg(i + 1, 3, 10, QLatin1Char('0')));
    // The summary lands on the last page and counts all 95 master rows.
    QVERIFY(doc.pageText(3).contains(QStringLiteral("共95条")));
}

void TestReport::stretchingTextGrowsItsBand()
{
    QObject owner;
    // Forty repeats of one character make the text far longer than the 30 mm cell can hold on a
    // single line.
    const QString longText = QStringLiteral("楼宇概况：") + QString(40, QChar(0x697C));
    auto *model = makeModel({QStringLiteral("F_mem1")}, {{longText}, {QStringLiteral("短")}}, &owner);
    ReportItem memo = textItem(QStringLiteral("[frxDBDataSet1.F_mem1]"), 0, 30, 7);
    memo.stretch = true;
    memo.frame = ReportItem::FrameAll;
    ReportItem neighbour = textItem(QStringLiteral("邻"), 30, 20, 7);
    neighbour.frame = ReportItem::FrameAll;
    ReportTemplate report;
    report.bands << band(ReportBand::Type::MasterData, 7, {memo, neighbour});
    ReportData data;
    data.master = model;
    const ReportDocument doc = ReportEngine::run(report, data);

    QCOMPARE(doc.pageCount(), 1);
    const auto &items = doc.pages.at(0);
    // Two rows with two items each give four placed items. The memo comes first in each row.
    QCOMPARE(items.size(), 4);
    const QRectF grown = items.at(0).rect;
    // The stretched memo must be taller than two of its 7 mm lines.
    QVERIFY2(grown.height() > 14, qPrintable(QString::number(grown.height())));
    // The neighbour cell keeps the row's frame closed, and the next row starts below.
    QCOMPARE(items.at(1).rect.height(), grown.height());
    // The second row starts where the grown first row ends. Its short text keeps the band's 7 mm
    // height.
    QCOMPARE(items.at(2).rect.top(), grown.bottom());
    QCOMPARE(items.at(2).rect.height(), 7.0);
}

void TestReport::masterDetail_data()
{
    QTest::addColumn<bool>("byCallback");
    // The callback row refills the detail model for each master row. The other row leaves the
    // detail whole and links it by key columns.
    QTest::newRow("window re-queries the detail") << true;
    QTest::newRow("detail linked by key fields") << false;
}

void TestReport::masterDetail()
{
    QFETCH(bool, byCallback);
    QObject owner;
    auto *households = makeModel({QStringLiteral("F_ID"), QStringLiteral("F_FZname")},
                                 {{1, QStringLiteral("张三")}, {2, QStringLiteral("李四")},
                                  {3, QStringLiteral("王五")}},
                                 &owner);
    const QList<QVariantList> allFees = {{1, QStringLiteral("水费"), 10.0},
                                         {1, QStringLiteral("电费"), 5.5},
                                         {3, QStringLiteral("物业费"), 100.0}};
    // The detail columns are lower case while the key field is asked as "F_mainID", which
    // exercises case-blind key lookup.
    auto *fees = makeModel({QStringLiteral("f_mainid"), QStringLiteral("f_sfname"), QStringLiteral("f_totalprice")},
                           allFees, &owner);
    ReportData data;
    data.master = households;
    data.detail = fees;
    QList<int> asked;
    if (byCallback) {
        // The engine calls this once per master row before printing that row's detail. The lambda
        // captures by reference, so households, fees and asked must outlive ReportEngine::run.
        data.masterRowChanged = [&](int row) {
            asked << row;
            const int id = households->index(row, 0).data().toInt();
            // The detail is emptied first so that one household's fees never carry over to the
            // next.
            fees->removeRows(0, fees->rowCount());
            for (const QVariantList &fee : allFees) {
                if (fee.at(0).toInt() != id)
                    continue;
                QList<QStandardItem *> items;
                for (const QVariant &v : fee) {
                    auto *item = new QStandardItem;
                    item->setData(v, Qt::EditRole);
                    items << item;
                }
                fees->appendRow(items);
            }
        };
    } else {
        // With no callback, the engine itself keeps only the detail rows whose F_mainID equals the
        // master's F_ID.
        data.masterKeyField = QStringLiteral("F_ID");
        data.detailKeyField = QStringLiteral("F_mainID");
    }

    ReportTemplate report;
    report.bands << band(ReportBand::Type::MasterData, 8, {textItem(QStringLiteral("户：[frxDBDataSet1.F_FZname]"))})
                 << band(ReportBand::Type::DetailHeader, 6, {textItem(QStringLiteral("项目"))})
                 << band(ReportBand::Type::DetailData, 6,
                         {textItem(QStringLiteral("[Line]. [frxDBDataSet2.F_SFname] [frxDBDataSet2.F_totalPrice]"))})
                 << band(ReportBand::Type::DetailFooter, 6,
                         {textItem(QStringLiteral("小计 [SUM(frxDBDataSet2.F_totalPrice)]"), 0, 60)})
                 << band(ReportBand::Type::ReportSummary, 6, {textItem(QStringLiteral("户数 [COUNT(master)]"))});
    const ReportDocument doc = ReportEngine::run(report, data);
    // The second household has no fees, but its DetailHeader and DetailFooter still print, and SUM
    // gives 0. Line restarts at 1 for each household. Numbers print in short form, so 10.0 shows
    // as "10".
    QCOMPARE(doc.pageText(0).split(QLatin1Char('\n')),
             QStringList({QStringLiteral("户：张三"), QStringLiteral("项目"), QStringLiteral("1. 水费 10"),
                          QStringLiteral("2. 电费 5.5"), QStringLiteral("小计 15.5"), QStringLiteral("户：李四"),
                          QStringLiteral("项目"), QStringLiteral("小计 0"), QStringLiteral("户：王五"),
                          QStringLiteral("项目"), QStringLiteral("1. 物业费 100"), QStringLiteral("小计 100"),
                          QStringLiteral("户数 3")}));
    // Rows are asked exactly once each, in order.
    if (byCallback)
        QCOMPARE(asked, QList<int>({0, 1, 2}));
}

void TestReport::detailOnlyTemplatePrintsEveryDetailRow()
{
    // The receipt: the paying household in the title (the window's current
    // row), the ticked fee rows as detail data, and the window's variables.
    QObject owner;
    auto *households = makeModel({QStringLiteral("F_FZname")},
                                 {{QStringLiteral("张三")}, {QStringLiteral("李四")}}, &owner);
    auto *fees = makeModel({QStringLiteral("F_SFname"), QStringLiteral("F_totalPrice")},
                           {{QStringLiteral("水费"), 12.0}, {QStringLiteral("电费"), 8.0}}, &owner);
    ReportTemplate report;
    report.bands << band(ReportBand::Type::ReportTitle, 10,
                         {textItem(QStringLiteral("[frxDBDataSet1.F_FZname] 收款单 [JFcode]"), 0, 120)})
                 << band(ReportBand::Type::DetailData, 6,
                         {textItem(QStringLiteral("[frxDBDataSet2.F_SFname]=[frxDBDataSet2.F_totalPrice]"))})
                 << band(ReportBand::Type::ReportSummary, 6,
                         {textItem(QStringLiteral("合计 [SUM(frxDBDataSet2.F_totalPrice)] 实收 [FKprice]"))});
    ReportData data;
    data.master = households;
    data.detail = fees;
    // With no MasterData band, fields of the master in the title read this current row, the second
    // household.
    data.masterCurrentRow = 1;
    data.variables.insert(QStringLiteral("JFcode"), QStringLiteral("20240105001"));
    data.variables.insert(QStringLiteral("FKprice"), QStringLiteral("￥20.00"));
    const ReportDocument doc = ReportEngine::run(report, data);
    // Every detail row prints once with no key filtering: 12 + 8 = 20. FKprice is printed exactly
    // as it was given.
    QCOMPARE(doc.pageText(0).split(QLatin1Char('\n')),
             QStringList({QStringLiteral("李四 收款单 20240105001"), QStringLiteral("水费=12"),
                          QStringLiteral("电费=8"), QStringLiteral("合计 20 实收 ￥20.00")}));
}

void TestReport::namedObjectsTakeTheirText()
{
    ReportItem memo = textItem(QStringLiteral("原文 [Date]"));
    memo.name = QStringLiteral("MemoDate");
    ReportItem other = textItem(QStringLiteral("不变"));
    other.name = QStringLiteral("memOther");
    ReportTemplate report;
    report.bands << band(ReportBand::Type::ReportTitle, 10, {memo, other});
    ReportData data;
    // The key is lower case while the item is named MemoDate, so object names match regardless of
    // case. memOther has no entry and keeps its template text.
    data.objectTexts.insert(QStringLiteral("memodate"), QStringLiteral("统计日期：自 启用系统 至 [记帐最后一天]"));
    const ReportDocument doc = ReportEngine::run(report, data);
    // The text is taken as it is, brackets included.
    QCOMPARE(doc.pageText(0), QStringLiteral("统计日期：自 启用系统 至 [记帐最后一天]\n不变"));
}

void TestReport::missingTemplateGivesOneEmptyPage()
{
    const QString pdf = m_dir.filePath(QStringLiteral("missing.pdf"));
    // A template that cannot be found is not an error: the result is a PDF with one blank page.
    QVERIFY(RenderReportToPdf(QStringLiteral("frNoSuchTemplate"), ReportData(), pdf));
    QVERIFY(QFileInfo(pdf).size() > 0);
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("pdfinfo (poppler-utils) is not installed: page count not checked");
    QCOMPARE(pdfPageCount(pdf), 1);
    // pdfText returns a null string when pdftotext is absent. QString comparison treats that as
    // equal to an empty string, so this check also passes then.
    QCOMPARE(pdfText(pdf).trimmed(), QString());
}

void TestReport::shippedTemplatesPrintTheirLists_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QList<QVariantList>>("rows");
    QTest::addColumn<QStringList>("expected");

    // Field names as PostgreSQL reports them: in lower case.
    QTest::newRow("residential areas")
        << "frXQinfoGL"
        << QStringList{"f_id", "f_code", "f_name", "f_address", "f_ldamount", "f_dyamount", "f_fjamount",
                       "f_lcjiegou", "f_zhamount", "f_kzamount", "f_mem1", "f_mem2"}
        << QList<QVariantList>{
               {1, "001", "阳光小区", "城南路 8 号", 12, 36, 480, "框架", 400, 80, "高层住宅", ""},
               {2, "002", "翠湖花园", "湖滨大道 1 号", 6, 12, 144, "砖混", 140, 4, "", "二期在建"}}
        << QStringList{"小区信息列表", "阳光小区", "翠湖花园", "城南路 8 号", "二期在建", "480", "144",
                       "624", "合计", "打印日期：" + QDate::currentDate().toString("yyyy-MM-dd"),
                       "第 1 页，共 1 页"};
    // This row asks for the template by an old-style path with backslashes and another extension.
    // Name resolution reduces that to the base name.
    QTest::newRow("fee items")
        << "\\Qr\\frFYinfoGL.fr3"
        << QStringList{"F_ID", "F_code", "F_name", "F_SFtype", "F_SFprice", "F_SFcycle", "F_XQname", "F_memo1"}
        << QList<QVariantList>{{1, "001", "水费", "按用量", 2.5, "月", "阳光小区", "居民用水"},
                               {2, "002", "物业管理费", "按面积", 1234.5678, "月", "阳光小区", ""},
                               {3, "003", "退款", "按自定义", -8.0, "年", "翠湖花园", ""}}
        << QStringList{"费用项目列表", "水费", "按用量", "￥2.50", "￥1,234.5678", "-￥8.00", "居民用水",
                       "共 3 个费用项目", "第 1 页，共 1 页"};
}

void TestReport::shippedTemplatesPrintTheirLists()
{
    QFETCH(QString, templateName);
    QFETCH(QStringList, fields);
    QFETCH(QList<QVariantList>, rows);
    QFETCH(QStringList, expected);

    // If the template cannot be found, the test fails with the searched folder in the message.
    QVERIFY2(!ReportTemplateFile::find(reportTemplateDir(), templateName).isEmpty(),
             qPrintable(reportTemplateDir()));
    QObject owner;
    ReportData data;
    data.master = makeModel(fields, rows, &owner);
    // baseName turns the old-style path into a plain file name for the output PDF.
    const QString pdf = m_dir.filePath(ReportTemplateFile::baseName(templateName) + QStringLiteral(".pdf"));
    QVERIFY(RenderReportToPdf(templateName, data, pdf));
    const QString text = pdfText(pdf);
    if (text.isNull())
        QSKIP("pdftotext (poppler-utils) is not installed: PDF text not checked");
    for (const QString &piece : expected)
        QVERIFY2(text.contains(piece), qPrintable(piece + QStringLiteral(" not in:\n") + text));
}

void TestReport::variablesReachThePdf()
{
    QTemporaryDir dir;
    ReportTemplate report;
    report.bands << band(ReportBand::Type::ReportTitle, 12,
                         {textItem(QStringLiteral("[sCaption]"), 0, 150), textItem(QStringLiteral("[memDate]"), 0, 150, 6)})
                 << band(ReportBand::Type::ColumnHeader, 8,
                         {textItem(QStringLiteral("[Csz1]"), 0, 40), textItem(QStringLiteral("[Csz2]"), 40, 40)});
    // The second title item starts 6 mm down, so the two 6 mm lines stack inside the 12 mm title
    // band.
    report.bands[0].items[1].y = 6;
    // The template is saved under one spelling and requested below under another, so lookup must
    // ignore case.
    QVERIFY(ReportTemplateFile::save(dir.filePath(QStringLiteral("frYJFYtotalTJ.vrt")), report));
    setReportTemplateDir(dir.path());

    ReportData data;
    data.variables.insert(QStringLiteral("memDate"), QStringLiteral("统计日期：自 2024-01-01 至 记帐最后一天"));
    data.variables.insert(QStringLiteral("sCaption"), QStringLiteral("(按小区汇总)"));
    data.variables.insert(QStringLiteral("Csz1"), QStringLiteral("水费"));
    data.variables.insert(QStringLiteral("Csz2"), QStringLiteral("电费"));
    const QString pdf = dir.filePath(QStringLiteral("vars.pdf"));
    QVERIFY(RenderReportToPdf(QStringLiteral("FRyjfyTOTALtj"), data, pdf));
    // The folder is restored before any check or skip, so an early return below cannot leave later
    // tests on the temporary folder.
    useShippedTemplates();
    const QString text = pdfText(pdf);
    if (text.isNull())
        QSKIP("pdftotext (poppler-utils) is not installed: PDF text not checked");
    for (const QString &piece : {QStringLiteral("统计日期：自 2024-01-01 至 记帐最后一天"),
                                 QStringLiteral("(按小区汇总)"), QStringLiteral("水费"), QStringLiteral("电费")})
        QVERIFY2(text.contains(piece), qPrintable(piece + QStringLiteral(" not in:\n") + text));
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
