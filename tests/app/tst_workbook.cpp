// The workbook reader behind the household import: .csv, .xlsx and .xls read
// as tables whose first row names the columns, and clear words for the user
// when a file cannot be read.

#include "app/rules/csvworkbook.h"
#include "app/rules/workbook.h"
#include "app/rules/workbookmessages.h"
#include "packagewriter.h"

#include <QDateTime>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>

namespace {

// The columns the samples keep as dates and as numbers; the rest is text.
const QStringList DateColumns{QStringLiteral("合同日期"), QStringLiteral("入住日期")};
// The number list is used twice: plainRows turns .csv text in these columns into number form, and
// writeHouseholds writes these columns as numbers. Columns in neither this list nor DateColumns
// are written as strings.
const QStringList NumberColumns{QStringLiteral("建筑面积"), QStringLiteral("使用面积"), QStringLiteral("合同金额"),
                                QStringLiteral("住户人数")};

// A cell as text, so that the three formats can be compared.
QString plain(const QVariant &value)
{
    // Each type gets a single text form, so a workbook date and the "yyyy-MM-dd" text of a .csv
    // compare equal. Doubles use 15 significant digits, so 89.5 stays "89.5" and 120.0 becomes
    // "120".
    switch (value.typeId()) {
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return value.toString();
    }
}

// Turns every row into its text cells in column order, so whole sheets read from different formats
// can be compared with one QCOMPARE.
QList<QStringList> plainRows(const sheets::Sheet &sheet)
{
    QList<QStringList> out;
    for (const sheets::Row &row : sheet.rows) {
        QStringList cells;
        // sheet.columns.value(c) gives an empty string when a row has more cells than there are
        // column names, so such a cell is never treated as a number.
        for (int c = 0; c < row.cells.size(); ++c) {
            QString text = plain(row.cells.at(c));
            // A .csv holds numbers as typed ("120.0"); the workbooks hold the number.
            if (row.cells.at(c).typeId() == QMetaType::QString && NumberColumns.contains(sheet.columns.value(c)))
                text = QString::number(text.toDouble(), 'g', 15);
            cells << text;
        }
        out << cells;
    }
    return out;
}

// Files in the source tree are found through VELMORA_SOURCE_DIR. When it is unset, the path is
// relative to the working directory, e.g. "./samples/sample.csv".
QString sourcePath(const QString &relative)
{
    return qEnvironmentVariable("VELMORA_SOURCE_DIR", QStringLiteral(".")) + u'/' + relative;
}

// The workbook column names the import mapping proposes, in their order.
QStringList proposedColumns()
{
    // The import mapping seed is tab-separated with a header line, and the fifth field of each
    // later line is the proposed workbook column.
    QFile file(sourcePath(QStringLiteral("db/seeds/cfg_import.tsv")));
    // An unreadable file yields an empty list, which samplesReadAlike rejects before comparing any
    // columns.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Starting at 1 skips the header line, and SkipEmptyParts drops the empty piece after a final
    // newline. value(4) gives an empty string for a line with fewer than five fields, so such a
    // line still adds an entry.
    for (int i = 1; i < lines.size(); ++i)
        out << lines.at(i).split(u'\t').value(4).trimmed();
    return out;
}

// The && stops after a failed open, so error then holds the message from open; otherwise it holds
// the message from readSheet.
bool readFirstSheet(const QString &path, sheets::Sheet *sheet, QString *error)
{
    auto book = sheets::Workbook::open(path, error);
    return book && book->readSheet(0, sheet, error);
}

// Nothing is escaped here, so callers pass attribute text and inner XML already escaped. With
// empty attributes the tag becomes <c r="A2" >, which is still well-formed.
QByteArray cellXml(const QByteArray &ref, const QByteArray &attributes, const QByteArray &inner)
{
    return "<c r=\"" + ref + "\" " + attributes + ">" + inner + "</c>";
}

} // namespace

// Each slot writes or locates a file, opens it through sheets::Workbook and checks columns, rows,
// cell types or the exact error text. The helpers below write into the current temporary
// directory.
class TestWorkbook : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function runs, once per data row, so every row gets a
    // fresh directory.
    void init();

    void csvReadsTextRows_data();
    void csvReadsTextRows();

    void stringsSharedInlineAndOthers();
    void cellsGoToTheirColumnAndRow();
    void sheetXmlIsReadAsWritten_data();
    void sheetXmlIsReadAsWritten();
    void cellsAcrossReadingPiecesStayWhole();
    void aValueFarOutsideTheDataIsRefused();
    void numbersInDateFormatsAreDates_data();
    void numbersInDateFormatsAreDates();
    void sheetsComeInWorkbookOrder();
    void progressIsReportedAndReadingCanStop_data();
    void progressIsReportedAndReadingCanStop();

    void brokenFilesGiveAClearMessage_data();
    void brokenFilesGiveAClearMessage();

    void samplesReadAlike_data();
    void samplesReadAlike();
    void calcAndLibxlsxwriterReadAlike_data();
    void calcAndLibxlsxwriterReadAlike();

private:
    // Every file a test writes lands in the current temporary directory, so names like "x.xlsx"
    // repeat across data rows without clashing.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    bool writeFile(const QString &name, const QByteArray &bytes) const;
    QString writeHouseholds(bool inlineStrings) const;

    // Replaced in init, which destroys the previous directory; QTemporaryDir removes its contents
    // on destruction by default.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestWorkbook::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // If no temporary directory can be made, the test function fails here before any file is
    // written.
    QVERIFY(m_dir->isValid());
}

bool TestWorkbook::writeFile(const QString &name, const QByteArray &bytes) const
{
    QFile file(path(name));
    // Succeeds only if the file opens and every byte is written, so a short write fails the caller
    // instead of leaving a partial file to read.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// ---- .csv -----------------------------------------------------------------

void TestWorkbook::csvReadsTextRows_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // The text covers a field with doubled quotes (read as 王"小"明), a quoted field holding a line
    // break, blanks around a header name, a record of three empty fields and an empty middle
    // field.
    const QString text = QStringLiteral("名称, 备注 ,金额\n"
                                        "\"王\"\"小\"\"明\",\"第一行\n第二行\",12.5\n"
                                        ",,\n"
                                        "李四,,3\n");
    QTest::newRow("UTF-8") << text.toUtf8();
    // The UTF-8 byte order mark is put in front to check that it never ends up in the first column
    // name.
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QString crlf = text;
    // Only the last two records get CRLF, so one file mixes both line ends, while the line break
    // inside the quoted field stays LF.
    crlf.replace(QStringLiteral(",3\n"), QStringLiteral(",3\r\n")).replace(QStringLiteral(",,\n"), QStringLiteral(",,\r\n"));
    QTest::newRow("UTF-8 CRLF") << crlf.toUtf8();
    // Whether GBK exists depends on the codecs of this Qt build, which isValid reports.
    QStringEncoder gbk("GBK");
    // Without the codec the row stays, and says why it cannot run.
    QTest::newRow("GBK") << (gbk.isValid() ? QByteArray(gbk(text)) : QByteArray());
}

void TestWorkbook::csvReadsTextRows()
{
    QFETCH(QByteArray, bytes);
    // An empty bytes value marks only the GBK row built without the codec; every other row has
    // content.
    if (bytes.isEmpty())
        QSKIP("This Qt has no GBK codec: .csv files in GBK cannot be read here");
    QVERIFY(writeFile(QStringLiteral("住户.csv"), bytes));

    QString error;
    auto book = sheets::Workbook::open(path(QStringLiteral("住户.csv")), &error);
    QVERIFY2(book, qPrintable(error));
    // A .csv reads as one sheet named after the file's base name, here 住户.
    QCOMPARE(book->sheetNames(), QStringList{QStringLiteral("住户")});
    sheets::Sheet sheet;
    QVERIFY2(book->readSheet(0, &sheet, &error), qPrintable(error));

    // Header names are trimmed, so " 备注 " becomes 备注.
    QCOMPARE(sheet.columns, (QStringList{QStringLiteral("名称"), QStringLiteral("备注"), QStringLiteral("金额")}));
    QCOMPARE(sheet.rows.size(), 3);
    // sheetRow counts records, not lines. The header is record 1 and the record with the quoted
    // line break is record 2 though it spans two lines, so 李四 is 4, not 5.
    QCOMPARE(sheet.rows.at(0).sheetRow, 2);
    // .csv cells stay text, so 12.5 is the string "12.5". Empty fields become invalid QVariants,
    // not empty strings.
    QCOMPARE(sheet.rows.at(0).cells,
             (QVariantList{QStringLiteral("王\"小\"明"), QStringLiteral("第一行\n第二行"), QStringLiteral("12.5")}));
    // The row of empty fields stays, as an empty row between.
    QCOMPARE(sheet.rows.at(1).cells, (QVariantList{QVariant(), QVariant(), QVariant()}));
    QCOMPARE(sheet.rows.at(2).sheetRow, 4);
    QCOMPARE(sheet.rows.at(2).cells, (QVariantList{QStringLiteral("李四"), QVariant(), QStringLiteral("3")}));
}

// ---- .xlsx built to order ---------------------------------------------------

void TestWorkbook::stringsSharedInlineAndOthers()
{
    // Shared string 0 is plain. Shared string 1 has two rich-text runs, the second keeping its
    // inner blank through xml:space="preserve", followed by a phonetic run.
    const QByteArray strings =
        "<si><t>业主</t></si>"
        "<si><r><rPr><b/></rPr><t>云杉</t></r><r><t xml:space=\"preserve\">苑 1幢</t></r>"
        "<rPh sb=\"0\" eb=\"1\"><t>YUN</t></rPh></si>";
    // Row 1 names the columns with one shared and four inline strings. Row 2 has one cell of each
    // kind: shared, inline rich text, a formula with its cached string (t="str"), a boolean and an
    // error.
    const QByteArray sheet =
        "<row r=\"1\">" + cellXml("A1", "t=\"s\"", "<v>0</v>") + cellXml("B1", "t=\"inlineStr\"", "<is><t>地址</t></is>")
        + cellXml("C1", "t=\"inlineStr\"", "<is><r><t>公</t></r><r><t>式</t></r></is>")
        + cellXml("D1", "t=\"inlineStr\"", "<is><t>真假</t></is>") + cellXml("E1", "t=\"inlineStr\"", "<is><t>错误</t></is>")
        + "</row><row r=\"2\">" + cellXml("A2", "t=\"s\"", "<v>1</v>")
        + cellXml("B2", "t=\"inlineStr\"", "<is><r><rPr><i/></rPr><t>城东</t></r><r><t>路</t></r></is>")
        + cellXml("C2", "t=\"str\"", "<f>A2&amp;\"!\"</f><v>云杉苑 1幢!</v>") + cellXml("D2", "t=\"b\"", "<v>1</v>")
        + cellXml("E2", "t=\"e\"", "<v>#N/A</v>") + "</row>";
    // The shared strings XML is passed beside the single sheet, so t="s" cells index into it: 0 is
    // 业主, 1 is the rich text.
    QVERIFY(PackageWriter::workbook({{QStringLiteral("Sheet1"), sheet}}, strings).write(path(QStringLiteral("s.xlsx"))));

    sheets::Sheet read;
    QString error;
    QVERIFY2(readFirstSheet(path(QStringLiteral("s.xlsx")), &read, &error), qPrintable(error));
    QCOMPARE(read.columns, (QStringList{QStringLiteral("业主"), QStringLiteral("地址"), QStringLiteral("公式"),
                                       QStringLiteral("真假"), QStringLiteral("错误")}));
    // Only row 2 becomes a data row, because row 1 became the column names. In it the boolean true
    // reads as the double 1.0 and the error as its text #N/A.
    QCOMPARE(read.rows.size(), 1);
    // Rich-text runs are joined; the phonetic hint is no part of the text.
    QCOMPARE(read.rows.at(0).cells, (QVariantList{QStringLiteral("云杉苑 1幢"), QStringLiteral("城东路"),
                                                  QStringLiteral("云杉苑 1幢!"), 1.0, QStringLiteral("#N/A")}));
}

void TestWorkbook::cellsGoToTheirColumnAndRow()
{
    // B1 and the columns D to Z hold nothing; rows 3 and 4 are missing; row 6
    // names no cells, which follow one another.
    const QByteArray sheet = "<row r=\"1\">" + cellXml("A1", "t=\"inlineStr\"", "<is><t>甲</t></is>")
                             + cellXml("C1", "t=\"inlineStr\"", "<is><t> 丙 </t></is>")
                             + cellXml("AA1", "t=\"inlineStr\"", "<is><t>末</t></is>") + "</row>"
                             + "<row r=\"2\">" + cellXml("A2", "", "<v>1</v>") + cellXml("AA2", "", "<v>27</v>")
                             + "</row><row r=\"5\">" + cellXml("C5", "", "<v>3</v>") + "</row>"
                             + "<row r=\"6\"><c><v>4</v></c><c><v>5</v></c></row>";
    QVERIFY(PackageWriter::workbook({{QStringLiteral("Sheet1"), sheet}}).write(path(QStringLiteral("gaps.xlsx"))));

    sheets::Sheet read;
    QString error;
    QVERIFY2(readFirstSheet(path(QStringLiteral("gaps.xlsx")), &read, &error), qPrintable(error));
    // AA is column 27, so there are 27 column names, the empty header cells included, and every
    // row is widened to 27 cells.
    QCOMPARE(read.columns.size(), 27);
    QCOMPARE(read.columns.at(0), QStringLiteral("甲"));
    // Header cell B1 is absent and the reader names that column F2. C1's blanks are trimmed,
    // giving 丙.
    QCOMPARE(read.columns.at(1), QStringLiteral("F2"));
    QCOMPARE(read.columns.at(2), QStringLiteral("丙"));
    QCOMPARE(read.columns.at(26), QStringLiteral("末"));

    QList<int> numbers;
    for (const sheets::Row &row : read.rows)
        numbers << row.sheetRow;
    // Missing rows 3 and 4 come back as empty rows, so sheetRow runs 2 to 6 with no gap and
    // rows.at(i) is sheet row i + 2.
    QCOMPARE(numbers, (QList<int>{2, 3, 4, 5, 6}));
    for (const sheets::Row &row : read.rows)
        QCOMPARE(row.cells.size(), 27);
    QCOMPARE(read.rows.at(0).cells.at(0), QVariant(1.0));
    QVERIFY(!read.rows.at(0).cells.at(1).isValid());
    QCOMPARE(read.rows.at(0).cells.at(26), QVariant(27.0));
    // QVariantList(27) is 27 invalid QVariants, the shape a missing row takes.
    QCOMPARE(read.rows.at(1).cells, QVariantList(27));
    QCOMPARE(read.rows.at(3).cells.at(2), QVariant(3.0));
    // Row 6's cells carry no reference, so they fill columns A and B in turn.
    QCOMPARE(read.rows.at(4).cells.at(0), QVariant(4.0));
    QCOMPARE(read.rows.at(4).cells.at(1), QVariant(5.0));
}

void TestWorkbook::sheetXmlIsReadAsWritten_data()
{
    // The second row of a sheet titled 甲 and 乙, as written, and what it
    // reads as; no cells for a sheet that must be refused as damaged.
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QVariantList>("cells");
    // An empty expected list marks a row whose sheet must make readSheet fail with the damaged
    // message.
    const QVariantList damaged;

    // The five predefined entities and both hex and decimal character references are resolved,
    // giving the characters in the expected text.
    QTest::newRow("references") << cellXml("A2", "t=\"inlineStr\"", "<is><t>A &amp; B &lt;1&gt; &quot;&apos;&#x4E2D;&#25991;</t></is>")
                                << QVariantList{QStringLiteral("A & B <1> \"'中文"), QVariant()};
    // \r\n and a lone \r both become \n, as XML requires of line ends.
    QTest::newRow("line ends") << cellXml("A2", "t=\"inlineStr\"", "<is><t>一\r\n二\r三\n四</t></is>")
                               << QVariantList{QStringLiteral("一\n二\n三\n四"), QVariant()};
    // CDATA content is taken literally, so the tags and &amp; inside it stay as written.
    QTest::newRow("CDATA") << cellXml("A2", "t=\"inlineStr\"", "<is><t><![CDATA[<b>&amp;</b>]]></t></is>")
                           << QVariantList{QStringLiteral("<b>&amp;</b>"), QVariant()};
    // A comment and a processing instruction between cells are skipped without ending the row.
    QTest::newRow("comment and instruction")
        << "<!-- 备注 --><?note x?>" + cellXml("A2", "", "<v>7</v>") << QVariantList{7.0, QVariant()};
    // A cell element with a namespace prefix reads like the unprefixed one and still lands in
    // column B.
    QTest::newRow("prefixed names")
        << QByteArray("<x:c xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" r=\"B2\" t=\"inlineStr\">"
                      "<x:is><x:t>前缀</x:t></x:is></x:c>")
        << QVariantList{QVariant(), QStringLiteral("前缀")};
    // Single-quoted attribute values are accepted, and a > inside a quoted value must not end the
    // tag early.
    QTest::newRow("> and single quotes in attributes")
        << QByteArray("<c r='A2' t='str' note=\"a>b\"><v>单引号</v></c>") << QVariantList{QStringLiteral("单引号"), QVariant()};
    // A self-closing cell carrying only a style is an empty cell, and the cell after it still
    // lands in column B.
    QTest::newRow("cell closed at once") << "<c r=\"A2\" s=\"1\"/>" + cellXml("B2", "", "<v>5</v>")
                                         << QVariantList{QVariant(), 5.0};
    // Blanks around a number are ignored and exponent notation is accepted, so 1.5E3 gives 1500.0.
    QTest::newRow("number with blanks and exponent") << cellXml("A2", "", "<v> 1.5E3 </v>") << QVariantList{1500.0, QVariant()};
    // A value that is not a number as a whole stays the text "12a" rather than being cut to 12.
    QTest::newRow("number that is not one") << cellXml("A2", "", "<v>12a</v>") << QVariantList{QStringLiteral("12a"), QVariant()};
    // The formula text is not read; the cached value 2 is.
    QTest::newRow("formula beside its value") << cellXml("A2", "", "<f>1+1</f><v>2</v>") << QVariantList{2.0, QVariant()};
    // From here on the rows are not well-formed or use what the reader refuses: crossed end tags,
    // an unknown named entity, a reference to character 0, a DOCTYPE declaring an entity, and a
    // document ending inside a cell or a tag.
    QTest::newRow("end tags crossed") << QByteArray("<c r=\"A2\"><v>1</c></v>") << damaged;
    QTest::newRow("unknown reference") << cellXml("A2", "t=\"inlineStr\"", "<is><t>&nbsp;</t></is>") << damaged;
    QTest::newRow("reference to nothing") << cellXml("A2", "t=\"inlineStr\"", "<is><t>&#0;</t></is>") << damaged;
    QTest::newRow("document type") << QByteArray("<!DOCTYPE x [<!ENTITY a \"aaaa\">]>") + cellXml("A2", "", "<v>1</v>")
                                   << damaged;
    QTest::newRow("cell never closed") << QByteArray("<c r=\"A2\"><v>1</v>") << damaged;
    QTest::newRow("tag never closed") << QByteArray("<c r=\"A2\"") << damaged;
}

void TestWorkbook::sheetXmlIsReadAsWritten()
{
    QFETCH(QByteArray, row);
    QFETCH(QVariantList, cells);

    // Every sheet gets the header row 甲 and 乙, so both columns exist and a B cell lands at index
    // 1.
    const QByteArray sheet = "<row r=\"1\">" + cellXml("A1", "t=\"inlineStr\"", "<is><t>甲</t></is>")
                             + cellXml("B1", "t=\"inlineStr\"", "<is><t>乙</t></is>") + "</row><row r=\"2\">" + row
                             + "</row>";
    QVERIFY(PackageWriter::workbook({{QStringLiteral("Sheet1"), sheet}}).write(path(QStringLiteral("x.xlsx"))));

    sheets::Sheet read;
    QString error;
    const bool ok = readFirstSheet(path(QStringLiteral("x.xlsx")), &read, &error);
    // An empty expected list means the read must fail, and the message must be the damaged message
    // for this very path.
    if (cells.isEmpty()) {
        QVERIFY(!ok);
        QCOMPARE(error, sheets::messages::damaged(path(QStringLiteral("x.xlsx"))));
        return;
    }
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(read.columns, (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    QCOMPARE(read.rows.size(), 1);
    QCOMPARE(read.rows.at(0).cells, cells);
}

void TestWorkbook::cellsAcrossReadingPiecesStayWhole()
{
    // The sheet is read in pieces as it is unpacked; texts, tags and numbers
    // of varied lengths put the seams at every kind of place.
    QByteArray sheet = "<row r=\"1\">" + cellXml("A1", "t=\"inlineStr\"", "<is><t>文字</t></is>")
                       + cellXml("B1", "t=\"inlineStr\"", "<is><t>数字</t></is>") + "</row>";
    QList<QVariantList> expected;
    // Rows 2 to 40000 give 39999 data rows. Each text grows by r % 37 extra characters (0 to 36)
    // and has an & written as &amp;, so entity references also fall across the seams.
    for (int r = 2; r <= 40000; ++r) {
        const QString text = QStringLiteral("行%1&").arg(r) + QString(r % 37, u'字');
        // r * 1.25 is exact in binary, and 17 significant digits write it back without loss, so
        // the doubles compare exactly.
        const double number = r * 1.25;
        const QByteArray n = QByteArray::number(r);
        sheet += "<row r=\"" + n + "\" spans=\"1:2\">"
                 + cellXml("A" + n, "t=\"inlineStr\"", "<is><t>" + text.toUtf8().replace("&", "&amp;") + "</t></is>")
                 + cellXml("B" + n, "s=\"0\"", "<v>" + QByteArray::number(number, 'g', 17) + "</v>") + "</row>";
        expected << QVariantList{text, number};
    }
    // One cell holds 300000 characters, 900000 bytes of UTF-8. Its row has no B cell, so an
    // invalid second value is expected.
    const QString longText(300000, u'长');
    sheet += "<row r=\"40001\">" + cellXml("A40001", "t=\"inlineStr\"", "<is><t>" + longText.toUtf8() + "</t></is>")
             + "</row>";
    expected << QVariantList{longText, QVariant()};
    QVERIFY(PackageWriter::workbook({{QStringLiteral("Sheet1"), sheet}}).write(path(QStringLiteral("long.xlsx"))));

    sheets::Sheet read;
    QString error;
    QVERIFY2(readFirstSheet(path(QStringLiteral("long.xlsx")), &read, &error), qPrintable(error));
    // Rows 2 to 40001 make 40000 expected rows in all.
    QCOMPARE(read.rows.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(read.rows.at(i).cells, expected.at(i));
}

void TestWorkbook::aValueFarOutsideTheDataIsRefused()
{
    // Every row would stretch to the last column and down to the last row.
    const QByteArray sheet = "<row r=\"1\">" + cellXml("A1", "t=\"inlineStr\"", "<is><t>名称</t></is>") + "</row>"
                             + "<row r=\"2\">" + cellXml("A2", "", "<v>1</v>") + "</row>"
                             + "<row r=\"1048576\">" + cellXml("XFD1048576", "", "<v>2</v>") + "</row>";
    QVERIFY(PackageWriter::workbook({{QStringLiteral("Sheet1"), sheet}}).write(path(QStringLiteral("far.xlsx"))));

    sheets::Sheet read;
    QString error;
    // XFD1048576 is the last cell a .xlsx sheet can name, 16384 columns by 1048576 rows. The read
    // must fail with the too-large message, which names the sheet, not the file.
    QVERIFY(!readFirstSheet(path(QStringLiteral("far.xlsx")), &read, &error));
    QCOMPARE(error, sheets::messages::sheetTooLarge(QStringLiteral("Sheet1")));
}

void TestWorkbook::numbersInDateFormatsAreDates_data()
{
    QTest::addColumn<bool>("system1904");
    QTest::addColumn<QByteArray>("format");   // a built-in number or a format code
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QVariant>("expected");

    // In the 1900 system, serial 45292 is 2024-01-01.
    QTest::newRow("built-in date") << false << QByteArray("14") << "45292" << QVariant(QDate(2024, 1, 1));
    // A date-only format drops the time part, so .75 (18:00) neither shows nor moves the day.
    QTest::newRow("date with a time part in a date format") << false << QByteArray("14") << "45292.75"
                                                              << QVariant(QDate(2024, 1, 1));
    // Under a date-and-time format, .5 of a day is 12:00.
    QTest::newRow("built-in date and time") << false << QByteArray("22") << "45292.5"
                                            << QVariant(QDateTime(QDate(2024, 1, 1), QTime(12, 0)));
    // 0.3333333333 of a day is 28799.99999712 seconds, which rounds to 28800, i.e. 08:00:00;
    // truncation would give 07:59:59.
    QTest::newRow("time of day rounds to the second") << false << QByteArray("h:mm:ss") << "45292.3333333333"
                                                      << QVariant(QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
    // Serial 0.5 falls on day 0, which reads as 1899-12-30 with 12:00 as the time.
    QTest::newRow("built-in 47") << false << QByteArray("47") << "0.5"
                                 << QVariant(QDateTime(QDate(1899, 12, 30), QTime(12, 0)));
    // Quoted literal text in a format code, here 年, 月 and 日, does not hide the y, m and d parts.
    // Serial 45351 is 2024-02-29.
    QTest::newRow("Chinese date code") << false << QByteArray("yyyy\"年\"m\"月\"d\"日\"") << "45351"
                                       << QVariant(QDate(2024, 2, 29));
    // Backslash-escaped characters are literals as well, so only yyyy, mm and dd count.
    QTest::newRow("escaped dashes") << false << QByteArray("yyyy\\-mm\\-dd") << "36526" << QVariant(QDate(2000, 1, 1));
    // Serial 60 stands for a 29 February 1900 that never was. Counting from 1899-12-30 therefore
    // holds from 61 on (61 gives 1900-03-01), while below 60 one day is added (59 gives
    // 1900-02-28).
    QTest::newRow("before the made-up leap day") << false << QByteArray("14") << "59" << QVariant(QDate(1900, 2, 28));
    QTest::newRow("after the made-up leap day") << false << QByteArray("14") << "61" << QVariant(QDate(1900, 3, 1));
    // In the 1904 system serial 0 is 1904-01-01, 1462 days after 1899-12-30, so 43830 is the same
    // day as 45292 in the 1900 system.
    QTest::newRow("1904 system, day 0") << true << QByteArray("14") << "0" << QVariant(QDate(1904, 1, 1));
    QTest::newRow("1904 system") << true << QByteArray("14") << "43830" << QVariant(QDate(2024, 1, 1));
    // Formats with no date or time parts leave the serial as a double.
    QTest::newRow("plain number") << false << QByteArray("0.00") << "45292.5" << QVariant(45292.5);
    QTest::newRow("general") << false << QByteArray("0") << "1234.5" << QVariant(1234.5);
    // Bracketed and quoted parts are passed over when looking for date letters, so the d in "
    // days" and the letters of [Red] do not make a date.
    QTest::newRow("colour in brackets") << false << QByteArray("[Red]#,##0;[Blue]-#,##0") << "12" << QVariant(12.0);
    QTest::newRow("letters in quotes") << false << QByteArray("0\" days\"") << "12" << QVariant(12.0);
    QTest::newRow("currency symbol in brackets") << false << QByteArray("[$-804]#,##0.00") << "8.5" << QVariant(8.5);
}

void TestWorkbook::numbersInDateFormatsAreDates()
{
    QFETCH(bool, system1904);
    QFETCH(QByteArray, format);
    QFETCH(QString, serial);
    QFETCH(QVariant, expected);

    // A format that parses as an integer is taken as a built-in id; anything else becomes custom
    // format 170.
    bool builtIn = false;
    format.toInt(&builtIn);
    QByteArray code = format;
    // The code goes into an XML attribute, so & and " are escaped.
    code.replace("&", "&amp;").replace("\"", "&quot;");
    // cellXfs index 1 carries the tested format. In the custom case cellStyleXfs also lists format
    // 14, so a reader taking the format from that list would turn the plain-number rows into
    // dates.
    const QByteArray styles = builtIn ? "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"" + format + "\"/></cellXfs>"
                                      : "<numFmts count=\"1\"><numFmt numFmtId=\"170\" formatCode=\"" + code
                                            + "\"/></numFmts><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
                                              "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"170\"/></cellXfs>";
    // A2 uses style 1 with the tested format. B2 holds the same serial with style 0 and must stay
    // a double in every row.
    const QByteArray sheet = "<row r=\"1\">" + cellXml("A1", "t=\"inlineStr\"", "<is><t>值</t></is>")
                             + cellXml("B1", "t=\"inlineStr\"", "<is><t>样式0</t></is>") + "</row><row r=\"2\">"
                             + cellXml("A2", "s=\"1\"", "<v>" + serial.toLatin1() + "</v>")
                             + cellXml("B2", "s=\"0\"", "<v>" + serial.toLatin1() + "</v>") + "</row>";
    // date1904="1" switches the serial base from the 1900 system to the 1904 system.
    const QByteArray workbookPr = system1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>";
    QVERIFY(PackageWriter::workbook({{QStringLiteral("Sheet1"), sheet}}, {}, styles, workbookPr)
                .write(path(QStringLiteral("dates.xlsx"))));

    sheets::Sheet read;
    QString error;
    QVERIFY2(readFirstSheet(path(QStringLiteral("dates.xlsx")), &read, &error), qPrintable(error));
    QCOMPARE(read.rows.size(), 1);
    QCOMPARE(read.rows.at(0).cells.at(0), expected);
    QCOMPARE(read.rows.at(0).cells.at(1), QVariant(serial.toDouble()));
}

void TestWorkbook::sheetsComeInWorkbookOrder()
{
    // The parts are named against the order, so that only the workbook's list counts.
    PackageWriter package = PackageWriter::workbook(
        {{QStringLiteral("二月"), "<row r=\"1\">" + cellXml("A1", "t=\"inlineStr\"", "<is><t>月份</t></is>")
                                      + "</row><row r=\"2\">" + cellXml("A2", "", "<v>2</v>") + "</row>"},
         {QStringLiteral("一月"), "<row r=\"1\">" + cellXml("A1", "t=\"inlineStr\"", "<is><t>月</t></is>")
                                      + "</row><row r=\"3\">" + cellXml("A3", "", "<v>1</v>") + "</row>"},
         {QStringLiteral("空表"), QByteArray()}});
    // 二月 has its header and row 2, 一月 its header and only row 3, and 空表 no XML at all.
    QVERIFY(package.write(path(QStringLiteral("months.xlsx"))));

    QString error;
    auto book = sheets::Workbook::open(path(QStringLiteral("months.xlsx")), &error);
    QVERIFY2(book, qPrintable(error));
    // The names follow the workbook's list, so 二月 comes before 一月 whatever the part names say.
    QCOMPARE(book->sheetNames(), (QStringList{QStringLiteral("二月"), QStringLiteral("一月"), QStringLiteral("空表")}));

    sheets::Sheet second;
    QVERIFY2(book->readSheet(1, &second, &error), qPrintable(error));
    QCOMPARE(second.name, QStringLiteral("一月"));
    QCOMPARE(second.columns, QStringList{QStringLiteral("月")});
    // Row 2 of 一月 is missing and is filled in as an empty row, so there are two rows and 1.0 is in
    // the second.
    QCOMPARE(second.rows.size(), 2);
    QCOMPARE(second.rows.at(1).cells, QVariantList{1.0});

    sheets::Sheet empty;
    // A sheet without rows still reads successfully, with no columns and no rows.
    QVERIFY2(book->readSheet(2, &empty, &error), qPrintable(error));
    QVERIFY(empty.columns.isEmpty());
    QVERIFY(empty.rows.isEmpty());

    sheets::Sheet none;
    // Index 3 is past the three sheets, and the message names no file.
    QVERIFY(!book->readSheet(3, &none, &error));
    QCOMPARE(error, sheets::messages::noSuchSheet());
}

void TestWorkbook::progressIsReportedAndReadingCanStop_data()
{
    // A .xls cannot be made here, so that row reads sample.xls beside the programs, which must
    // have 12 data rows.
    QTest::addColumn<QString>("file");   // made here, or a sample beside the programs
    QTest::addColumn<int>("rows");
    QTest::newRow(".xlsx") << QStringLiteral("big.xlsx") << 5000;
    QTest::newRow(".csv") << QStringLiteral("big.csv") << 5000;
    QTest::newRow(".xls") << QStringLiteral("sample.xls") << 12;
}

void TestWorkbook::progressIsReportedAndReadingCanStop()
{
    QFETCH(QString, file);
    QFETCH(int, rows);
    QByteArray sheetXml = "<row r=\"1\">" + cellXml("A1", "t=\"inlineStr\"", "<is><t>编号</t></is>")
                          + cellXml("B1", "t=\"inlineStr\"", "<is><t>名称</t></is>") + "</row>";
    QByteArray csv = "编号,名称\n";
    // Data rows run from 2 to rows + 1, so with 5000 rows the last is named 房5001.
    for (int r = 2; r <= rows + 1; ++r) {
        const QByteArray n = QByteArray::number(r);
        sheetXml += "<row r=\"" + n + "\">" + cellXml("A" + n, "", "<v>" + n + "</v>")
                    + cellXml("B" + n, "t=\"inlineStr\"", "<is><t>房" + n + "</t></is>") + "</row>";
        csv += n + ",房" + n + "\n";
    }
    QString full = path(file);
    if (file.endsWith(u".xlsx"))
        QVERIFY(PackageWriter::workbook({{QStringLiteral("Sheet1"), sheetXml}}).write(full));
    else if (file.endsWith(u".csv"))
        QVERIFY(writeFile(file, csv));
    else
        full = qEnvironmentVariable("VELMORA_BIN_DIR") + u'/' + file;

    QString error;
    auto book = sheets::Workbook::open(full, &error);
    QVERIFY2(book, qPrintable(error));

    QList<QPair<qint64, qint64>> calls;
    sheets::Sheet sheet;
    // The callback receives a done count and a total and returns true to go on.
    QVERIFY2(book->readSheet(0, &sheet, &error, [&](qint64 done, qint64 total) {
                 calls.append({done, total});
                 return true;
             }),
             qPrintable(error));
    QCOMPARE(sheet.rows.size(), rows);
    if (file.startsWith(u"big"))
        QCOMPARE(plain(sheet.rows.last().cells.at(1)), QStringLiteral("房%1").arg(rows + 1));
    // Even the small .xls must report at least five times. Done never falls and never passes its
    // total, and the last report has done equal to total.
    QVERIFY2(calls.size() >= 5, "a window is told several times how far the reading got");
    for (int i = 1; i < calls.size(); ++i) {
        QVERIFY(calls.at(i).first >= calls.at(i - 1).first);
        QVERIFY(calls.at(i).first <= calls.at(i).second);
    }
    QCOMPARE(calls.last().first, calls.last().second);

    // The stopping callback returns true on its first call (asked becomes 1) and false on its
    // second. readSheet must then fail with the cancelled message and call no more, so asked stays
    // 2.
    int asked = 0;
    QVERIFY(!book->readSheet(0, &sheet, &error, [&](qint64, qint64) { return ++asked < 2; }));
    QCOMPARE(error, sheets::messages::cancelled());
    QCOMPARE(asked, 2);
}

// ---- files that cannot be read ---------------------------------------------

namespace {

// Sets the 32-bit field at offset within every zip header of the sheet part.
QByteArray withSheetField(QByteArray zip, int localOffset, int centralOffset, quint32 value)
{
    // The name can also occur outside the headers, so each hit is only changed when the signature
    // 30 or 46 bytes before it checks out.
    const QByteArray name = "xl/worksheets/sheet1.xml";
    for (qsizetype at = zip.indexOf(name); at >= 0; at = zip.indexOf(name, at + 1)) {
        // A local header has its name at 30, a central one at 46.
        const qsizetype local = at - 30;
        const qsizetype central = at - 46;
        // 0x04034b50 and 0x02014b50 are the zip local and central header signatures. The offsets
        // the rows below pass (14/16, 18/20, 22/24) are the CRC-32, compressed size and
        // uncompressed size in those headers.
        if (local >= 0 && qFromLittleEndian<quint32>(zip.constData() + local) == 0x04034b50)
            qToLittleEndian(value, zip.data() + local + localOffset);
        else if (central >= 0 && qFromLittleEndian<quint32>(zip.constData() + central) == 0x02014b50)
            qToLittleEndian(value, zip.data() + central + centralOffset);
    }
    return zip;
}

// One sheet with a header and rows 2 to 199 each holding 1, returned as zip bytes for the damage
// rows to alter.
QByteArray smallWorkbook()
{
    QByteArray rows = "<row r=\"1\">" + cellXml("A1", "t=\"inlineStr\"", "<is><t>名称</t></is>") + "</row>";
    for (int r = 2; r < 200; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\">" + cellXml("A" + QByteArray::number(r), "", "<v>1</v>") + "</row>";
    return PackageWriter::workbook({{QStringLiteral("Sheet1"), rows}}).bytes();
}

} // namespace

void TestWorkbook::brokenFilesGiveAClearMessage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");   // none: the file is not there
    QTest::addColumn<QString>("kind");

    const QByteArray good = smallWorkbook();
    // The name "xl/worksheets/sheet1.xml" is 24 bytes long, so sheetData is the byte just past its
    // first occurrence.
    const qsizetype sheetData = good.indexOf("xl/worksheets/sheet1.xml") + 24;
    // The XML of a sheet without rows is shorter than this sheet's 199 rows, so claiming it as the
    // uncompressed size understates the real one.
    const quint32 realSize = quint32(PackageWriter::sheetXml(QByteArray()).size()); // a lower bound

    QTest::newRow("missing file") << "nothere.xlsx" << QByteArray() << "missing";
    QTest::newRow("missing .xls") << "nothere.xls" << QByteArray() << "missing";
    QTest::newRow("text named .xlsx") << "text.xlsx" << QByteArray("小区名称,楼幢号\n云杉苑,1\n") << "not a workbook";
    QTest::newRow("text named .xls") << "text.xls" << QByteArray("<html>not a workbook</html>") << "not a workbook";
    QTest::newRow("empty .xlsx") << "empty.xlsx" << QByteArray("") << "not a workbook";
    // Half a file has no end-of-central-directory record.
    QTest::newRow("cut in half") << "half.xlsx" << good.left(good.size() / 2) << "damaged";
    // Cutting 30 bytes removes the end-of-central-directory record, at least 22 bytes, and part of
    // what comes before it.
    QTest::newRow("end cut off") << "cut.xlsx" << good.left(good.size() - 30) << "damaged";
    // The directory is there but the data of the parts is gone.
    QByteArray hollow = good;
    // 40 bytes from sheetData on are zeroed, and the loop stops at the end of the data.
    for (qsizetype i = sheetData; i < sheetData + 40 && i < hollow.size(); ++i)
        hollow[i] = 0;
    QTest::newRow("spoilt sheet data") << "spoilt.xlsx" << hollow << "damaged";
    // Offsets 22 and 24 are the uncompressed size in the local and the central header; both are
    // changed so they agree.
    QTest::newRow("sheet claims a huge size")
        << "huge.xlsx" << withSheetField(good, 22, 24, 0x7FFFFFF0u) << "damaged";
    QTest::newRow("sheet claims a small size") << "small.xlsx" << withSheetField(good, 22, 24, realSize) << "damaged";
    // Offsets 18 and 20 are the compressed size, here far more than the whole file holds.
    QTest::newRow("sheet claims more packed bytes than the file has")
        << "packed.xlsx" << withSheetField(good, 18, 20, 0x7FFFFFF0u) << "damaged";
    // Offsets 14 and 16 are the CRC-32, so the data no longer matches its checksum.
    QTest::newRow("wrong checksum") << "crc.xlsx" << withSheetField(good, 14, 16, 0x12345678u) << "damaged";

    QByteArray encrypted = good;
    // Bit 0 of the general-purpose flag, at offset 8 of a central header, marks an entry as
    // encrypted; it is set on every entry.
    for (qsizetype at = encrypted.indexOf("PK\x01\x02"); at >= 0; at = encrypted.indexOf("PK\x01\x02", at + 1))
        encrypted[at + 8] = char(encrypted.at(at + 8) | 0x1);
    QTest::newRow("encrypted entries") << "locked.xlsx" << encrypted << "encrypted";

    QByteArray zip64 = good;
    // lastIndexOf finds the end-of-central-directory record, whose bytes 8 to 11 are its two
    // 16-bit entry counts.
    const qsizetype end = zip64.lastIndexOf("PK\x05\x06");
    // Zip64 puts 0xFFFF in both entry counts and keeps the real ones elsewhere.
    for (int at : {8, 9, 10, 11})
        zip64[end + at] = char(0xFF);
    QTest::newRow("zip64") << "zip64.xlsx" << zip64 << "unsupported";

    PackageWriter notABook;
    // A well-formed zip with no workbook part in it.
    notABook.add(QStringLiteral("word/document.xml"), "<document/>");
    QTest::newRow("a zip without a workbook") << "doc.xlsx" << notABook.bytes() << "not a workbook";

    // The compound-file signature followed by zeros, holding no stream the reader can use.
    QByteArray compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    compound += QByteArray(4096, '\0');
    QTest::newRow("compound file without a workbook") << "broken.xls" << compound << "not a workbook";
    // A workbook saved with a password is a compound file holding the encrypted package.
    const QString stream = QStringLiteral("EncryptedPackage");
    // The stream name as the string's UTF-16 code units in this machine's byte order, appended
    // after the zeros.
    const QByteArray name(reinterpret_cast<const char *>(stream.utf16()), stream.size() * 2);
    QTest::newRow("workbook with a password") << "password.xlsx" << compound + name + QByteArray(512, '\0')
                                              << "encrypted";
    QTest::newRow("other type") << "notes.txt" << QByteArray("a,b\n") << "unsupported type";
}

void TestWorkbook::brokenFilesGiveAClearMessage()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, kind);

    const bool missing = kind == u"missing";
    if (!missing)
        QVERIFY(writeFile(file, bytes));
    const QString full = path(file);
    // Every message is built from the full path, so the compare also checks that the right file is
    // named.
    const QHash<QString, QString> expected{
        {QStringLiteral("missing"), sheets::messages::missingFile(full)},
        {QStringLiteral("not a workbook"), sheets::messages::notAWorkbook(full)},
        {QStringLiteral("damaged"), sheets::messages::damaged(full)},
        {QStringLiteral("encrypted"), sheets::messages::encrypted(full)},
        {QStringLiteral("unsupported"), sheets::messages::unsupportedZip(full)},
        {QStringLiteral("unsupported type"), sheets::messages::unsupportedType(full)},
    };

    QString error;
    auto book = sheets::Workbook::open(full, &error);
    // When open succeeds, the damage must show when sheet 0 is read, and that failure's message
    // replaces error.
    if (book) {
        // Some damage shows only when the sheet itself is read.
        sheets::Sheet sheet;
        QVERIFY2(!book->readSheet(0, &sheet, &error), "a damaged sheet must not read as if whole");
    }
    QCOMPARE(error, expected.value(kind));
}

// ---- the shipped samples and workbooks of other writers ---------------------

void TestWorkbook::samplesReadAlike_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow(".xlsx") << QStringLiteral("sample.xlsx");
    QTest::newRow(".xls") << QStringLiteral("sample.xls");
}

void TestWorkbook::samplesReadAlike()
{
    QFETCH(QString, file);
    const QString bin = qEnvironmentVariable("VELMORA_BIN_DIR");
    // The samples are looked up through VELMORA_BIN_DIR, beside the built programs.
    QVERIFY2(QFile::exists(bin + u'/' + file), "the sample travels beside the programs");

    sheets::Sheet source;
    sheets::Sheet workbook;
    QString error;
    // The .csv sample from the source tree is the reference each workbook sample is compared
    // against.
    QVERIFY2(readFirstSheet(sourcePath(QStringLiteral("samples/sample.csv")), &source, &error), qPrintable(error));
    QVERIFY2(readFirstSheet(bin + u'/' + file, &workbook, &error), qPrintable(error));

    const QStringList proposed = proposedColumns();
    QVERIFY(!proposed.isEmpty());
    // Both the .csv and the workbook must name exactly the columns the mapping proposes, in that
    // order.
    QCOMPARE(source.columns, proposed);
    QCOMPARE(workbook.columns, proposed);
    QCOMPARE(workbook.rows.size(), source.rows.size());
    QVERIFY(source.rows.size() >= 10);
    // plainRows makes .csv text and typed workbook cells comparable, so the check is on values,
    // not types.
    QCOMPARE(plainRows(workbook), plainRows(source));

    // Dates are dates and numbers are numbers, where the household has them.
    const int contractDate = proposed.indexOf(QStringLiteral("合同日期"));
    const int area = proposed.indexOf(QStringLiteral("建筑面积"));
    const int room = proposed.indexOf(QStringLiteral("房间编号"));
    // Read as text, the room number keeps its leading zero: "0101", not 101.
    QCOMPARE(workbook.rows.at(0).cells.at(contractDate).typeId(), QMetaType::QDate);
    QCOMPARE(workbook.rows.at(0).cells.at(area).typeId(), QMetaType::Double);
    QCOMPARE(workbook.rows.at(0).cells.at(room), QVariant(QStringLiteral("0101")));
}

// The households of the Calc fixture, written by libxlsxwriter: shared strings
// normally, inline strings when it writes row by row.
QString TestWorkbook::writeHouseholds(bool inlineStrings) const
{
    // The .csv sample provides the households. If it cannot be read, the empty path returned makes
    // the caller fail.
    sheets::Sheet source;
    QString error;
    if (!readFirstSheet(sourcePath(QStringLiteral("samples/sample.csv")), &source, &error))
        return {};
    const QString file = path(inlineStrings ? QStringLiteral("inline.xlsx") : QStringLiteral("shared.xlsx"));
    lxw_workbook_options options{};
    // With constant_memory libxlsxwriter writes strings inline and flushes row by row, so each row
    // below is written in full before the next.
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(file).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "住户资料");
    lxw_format *dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);

    // Row 0 holds the column names as plain strings.
    for (int c = 0; c < source.columns.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), source.columns.at(c).toUtf8().constData(), nullptr);
    // Only the first five households are written, matching the five rows the Calc fixture is
    // checked to hold.
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < source.columns.size(); ++c) {
            const QString column = source.columns.at(c);
            const QString text = source.rows.at(r).cells.at(c).toString();
            // Empty .csv fields are left out. 朝向 of the second household is also left out, which
            // calcAndLibxlsxwriterReadAlike checks as an invalid cell in row 1.
            if (text.isEmpty() || (r == 1 && column == u"朝向"))
                continue;
            const auto row = lxw_row_t(r + 1);
            if (DateColumns.contains(column)) {
                // The .csv date is parsed as yyyy-MM-dd and written at midnight with the date
                // format, so it reads back as a QDate.
                const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
                lxw_datetime when{d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(sheet, row, lxw_col_t(c), &when, dateFormat);
            } else if (NumberColumns.contains(column)) {
                worksheet_write_number(sheet, row, lxw_col_t(c), text.toDouble(), nullptr);
            } else if (r == 0 && column == u"业主住址") {
                const QByteArray first = text.left(3).toUtf8();
                const QByteArray rest = text.mid(3).toUtf8();
                // The tuple holds char *, hence the const_cast; first and rest outlive the write
                // call.
                lxw_rich_string_tuple boldPart{bold, const_cast<char *>(first.constData())};
                lxw_rich_string_tuple plainPart{nullptr, const_cast<char *>(rest.constData())};
                // The parts list must end with a null pointer.
                lxw_rich_string_tuple *parts[] = {&boldPart, &plainPart, nullptr};
                worksheet_write_rich_string(sheet, row, lxw_col_t(c), parts, nullptr);
            } else {
                worksheet_write_string(sheet, row, lxw_col_t(c), text.toUtf8().constData(), nullptr);
            }
        }
    }
    // A second sheet, 说明, matches the fixture's sheet names and holds 2024-02-29 written as a
    // date.
    lxw_worksheet *notes = workbook_add_worksheet(book, "说明");
    worksheet_write_string(notes, 0, 0, "说明", nullptr);
    worksheet_write_string(notes, 0, 1, "日期", nullptr);
    worksheet_write_string(notes, 1, 0, "测试用工作簿", nullptr);
    lxw_datetime leapDay{2024, 2, 29, 0, 0, 0};
    worksheet_write_datetime(notes, 1, 1, &leapDay, dateFormat);
    // workbook_close writes the file; any error there gives an empty path.
    return workbook_close(book) == LXW_NO_ERROR ? file : QString();
}

void TestWorkbook::calcAndLibxlsxwriterReadAlike_data()
{
    QTest::addColumn<bool>("inlineStrings");
    QTest::newRow("shared strings") << false;
    QTest::newRow("inline strings") << true;
}

void TestWorkbook::calcAndLibxlsxwriterReadAlike()
{
    QFETCH(bool, inlineStrings);
    const QString written = writeHouseholds(inlineStrings);
    QVERIFY(!written.isEmpty());
    // Only the constant-memory file must lack the shared strings part.
    if (inlineStrings) {
        QFile raw(written);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // The point of this row: the file holds no shared strings (a stored part would show its name).
        QVERIFY(!raw.readAll().contains("sharedStrings.xml"));
    }

    QString error;
    // The workbook saved by Calc is the reference, and open's message shows if it cannot be read.
    auto calc = sheets::Workbook::open(sourcePath(QStringLiteral("tests/app/fixtures/households-calc.xlsx")), &error);
    QVERIFY2(calc, qPrintable(error));
    auto ours = sheets::Workbook::open(written, &error);
    QVERIFY2(ours, qPrintable(error));
    QCOMPARE(calc->sheetNames(), (QStringList{QStringLiteral("住户资料"), QStringLiteral("说明")}));
    QCOMPARE(ours->sheetNames(), calc->sheetNames());

    for (int index = 0; index < 2; ++index) {
        sheets::Sheet a;
        sheets::Sheet b;
        QVERIFY2(calc->readSheet(index, &a, &error), qPrintable(error));
        QVERIFY2(ours->readSheet(index, &b, &error), qPrintable(error));
        QCOMPARE(b.columns, a.columns);
        QCOMPARE(b.rows.size(), a.rows.size());
        for (int r = 0; r < a.rows.size(); ++r) {
            QCOMPARE(b.rows.at(r).sheetRow, a.rows.at(r).sheetRow);
            for (int c = 0; c < a.rows.at(r).cells.size(); ++c) {
                const QVariant x = a.rows.at(r).cells.at(c);
                const QVariant y = b.rows.at(r).cells.at(c);
                // Types are compared before values, so a date against a text, or a number against
                // a string, fails by its type.
                QCOMPARE(y.typeId(), x.typeId());
                QCOMPARE(y, x);
            }
        }
    }

    sheets::Sheet households;
    QVERIFY(calc->readSheet(0, &households, &error));
    // Fixed checks on the Calc fixture pin what both files must hold: five households, an empty 朝向
    // in the second, the joined rich address, an area of 89.5 and the move-in date as a QDate.
    QCOMPARE(households.rows.size(), 5);
    const int facing = households.columns.indexOf(QStringLiteral("朝向"));
    QVERIFY(!households.rows.at(1).cells.at(facing).isValid());
    QVERIFY(households.rows.at(2).cells.at(facing).isValid());
    QCOMPARE(households.rows.at(0).cells.at(households.columns.indexOf(QStringLiteral("业主住址"))),
             QVariant(QStringLiteral("云杉苑1幢1单元0101")));
    QCOMPARE(households.rows.at(1).cells.at(households.columns.indexOf(QStringLiteral("建筑面积"))), QVariant(89.5));
    QCOMPARE(households.rows.at(0).cells.at(households.columns.indexOf(QStringLiteral("入住日期"))),
             QVariant(QDate(2023, 6, 1)));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, and the .moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
