// Grid export: the workbook's content read back from the .xlsx file, and what
// the user sees when no program can open it.

#include "app/gridexport.h"
#include "app/rules/numberformat.h"
#include "scriptedmessages.h"
#include "xlsxsheet.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <utime.h>

namespace {

// Builds a snapshot column; visible false marks a column the grid hides, which the export still
// writes.
GridSnapshotColumn column(const QString &field, const QString &caption, const QString &format = QString(),
                          bool visible = true)
{
    GridSnapshotColumn c;
    c.fieldName = field;
    c.caption = caption;
    c.displayFormat = format;
    c.visible = visible;
    return c;
}

// The payable-fee kind of grid: codes, a hidden memo, money, counts and dates.
GridSnapshot feeGrid()
{
    // Columns in order A to G: code, name, hidden memo, money, count, pay date, and entry date
    // with a date format.
    GridSnapshot grid;
    grid.columns << column(QStringLiteral("F_code"), QStringLiteral("编号"))
                 << column(QStringLiteral("F_name"), QStringLiteral("名称"))
                 << column(QStringLiteral("F_memo1"), QStringLiteral("备注"), QString(), false)
                 << column(QStringLiteral("F_totalPrice"), QStringLiteral("应交费用"), QStringLiteral("￥,0.00"))
                 << column(QStringLiteral("F_amount"), QStringLiteral("数量"))
                 << column(QStringLiteral("F_JFdate"), QStringLiteral("交费日期"))
                 << column(QStringLiteral("F_editDate"), QStringLiteral("录入日期"), QStringLiteral("yyyy-mm-dd"));
    // Each row puts a different kind of value in the same columns: sheet row 2 has native numbers
    // and a QDate, row 3 a formula-like text, money as text and the empty-date marker as a QDate,
    // row 4 padded text, text in the count column and empty values.
    grid.rows << QList<QVariant>{QStringLiteral("001"), QStringLiteral("水费"), QStringLiteral("隐藏列的内容"),
                                 1234.5, 12, QStringLiteral("1900-08-14"), QDate(2024, 3, 5)}
              << QList<QVariant>{QStringLiteral("002"), QStringLiteral("=SUM(A1:A9)"), QVariant(),
                                 QStringLiteral("88.125"), 0.25, QDate(1900, 8, 14), QStringLiteral("2024-03-06")}
              << QList<QVariant>{QStringLiteral("003"), QStringLiteral("  带空格 "), QString(), -7.0,
                                 QStringLiteral("abc"), QStringLiteral("2024-01-31"), QVariant()};
    return grid;
}

bool haveUnzip()
{
    // Reading a workbook back needs the unzip program on the path; init skips each test without
    // it.
    return !QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty();
}

}  // namespace

class TestGridExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void titlesAndValuesReadBack();
    void sheetNameFollowsTheTitle_data();
    void sheetNameFollowsTheTitle();
    void emptyGridKeepsItsTitles();
    void unwritablePathFails();

    void visibleExportOpensTheWorkbook();
    void noProgramToOpenItShowsTheErrorBox();
    void invisibleExportOpensNothing();
    void exportsGoToPrivateFoldersOfTheirOwn_data();
    void exportsGoToPrivateFoldersOfTheirOwn();
    void oldExportFoldersArePrunedButNotTheNewest();

private:
    // Holds workbooks written straight to a path by WriteGridXlsx; its files go with the test
    // object.
    QTemporaryDir m_dir;
    // The temporary folder of the exports, in place of the machine's.
    QTemporaryDir m_tmp;
    // Paths handed to the opener set in init, in call order; m_openResult is what that opener
    // reports and m_previous the opener it replaced, put back in cleanup.
    QStringList m_opened;
    bool m_openResult = true;
    DocumentOpener m_previous;
};

void TestGridExport::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    // TMPDIR is set before any export, and the compare confirms QStandardPaths takes the temporary
    // folder from it, so ExportToExcel writes under m_tmp.
    qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::TempLocation), m_tmp.path());
}

void TestGridExport::init()
{
    m_opened.clear();
    m_openResult = true;
    // The opener only records each path and returns m_openResult, so no program is launched and a
    // test can make opening fail.
    m_previous = setDocumentOpener([this](const QString &path) {
        m_opened << path;
        return m_openResult;
    });
    if (!haveUnzip())
        QSKIP("unzip is not installed: the workbook cannot be read back");
}

void TestGridExport::cleanup()
{
    setDocumentOpener(m_previous);
}

void TestGridExport::titlesAndValuesReadBack()
{
    const QString path = m_dir.filePath(QStringLiteral("fees.xlsx"));
    QString error;
    // Writes straight to the given path and opens nothing; error receives the reason on failure.
    QVERIFY2(WriteGridXlsx(feeGrid(), QStringLiteral("费用项目管理"), path, &error), qPrintable(error));
    XlsxSheet sheet;
    QVERIFY2(sheet.load(path, &error), qPrintable(error));

    QCOMPARE(sheet.sheetName(), QStringLiteral("费用项目管理"));
    // Titles of every column, the hidden one included, in grid order.
    const QStringList titles{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("备注"),
                             QStringLiteral("应交费用"), QStringLiteral("数量"), QStringLiteral("交费日期"),
                             QStringLiteral("录入日期")};
    // 'A' + c walks the column letters A to G for the seven titles.
    for (int c = 0; c < titles.size(); ++c)
        QCOMPARE(sheet.text(QChar('A' + c) + QStringLiteral("1")), titles.at(c));
    // One title row and three data rows make 4 the last row.
    QCOMPARE(sheet.maxRow(), 4);

    // Codes stay texts with their leading zeros.
    QVERIFY(sheet.cell(QStringLiteral("A2")).isString);
    QCOMPARE(sheet.text(QStringLiteral("A2")), QStringLiteral("001"));
    // @ is the text number format, so a spreadsheet keeps the leading zeros.
    QCOMPARE(sheet.cell(QStringLiteral("A2")).numFmt, QStringLiteral("@"));
    QCOMPARE(sheet.text(QStringLiteral("C2")), QStringLiteral("隐藏列的内容"));
    // A text that looks like a formula stays a text; blanks are kept.
    QVERIFY(sheet.cell(QStringLiteral("B3")).isString);
    QCOMPARE(sheet.text(QStringLiteral("B3")), QStringLiteral("=SUM(A1:A9)"));
    QCOMPARE(sheet.text(QStringLiteral("B4")), QStringLiteral("  带空格 "));
    // C3 held a null QVariant and is written as no cell at all.
    QVERIFY(!sheet.has(QStringLiteral("C3")));

    // Money: numbers in the column's format, also when the value came as text.
    const QString money = NumberFormat::toExcel(QStringLiteral("￥,0.00"));
    for (const auto &[ref, value] : {std::pair{QStringLiteral("D2"), 1234.5}, std::pair{QStringLiteral("D3"), 88.125},
                                     std::pair{QStringLiteral("D4"), -7.0}}) {
        // D3 came as the text 88.125 and must still be written as a number.
        QVERIFY2(!sheet.cell(ref).isString, qPrintable(ref));
        QCOMPARE(sheet.cell(ref).number, value);
        QCOMPARE(sheet.cell(ref).numFmt, money);
    }
    // Numbers without a format stay numbers; a text in that column stays text.
    QVERIFY(!sheet.cell(QStringLiteral("E2")).isString);
    QCOMPARE(sheet.cell(QStringLiteral("E2")).number, 12.0);
    QCOMPARE(sheet.cell(QStringLiteral("E3")).number, 0.25);
    QCOMPARE(sheet.text(QStringLiteral("E4")), QStringLiteral("abc"));

    // The empty-date marker arrives as an empty cell, as text or as a date.
    QVERIFY(!sheet.has(QStringLiteral("F2")));
    QVERIFY(!sheet.has(QStringLiteral("F3")));
    QCOMPARE(sheet.text(QStringLiteral("F4")), QStringLiteral("2024-01-31"));

    // A date column with a date format holds real dates (serial numbers) in that format.
    QCOMPARE(sheet.cell(QStringLiteral("G2")).number, 45356.0);   // 2024-03-05
    // G3 came as text yet is written as a serial number, one more than G2.
    QCOMPARE(sheet.cell(QStringLiteral("G3")).number, 45357.0);
    QCOMPARE(sheet.cell(QStringLiteral("G2")).numFmt, QStringLiteral("yyyy-mm-dd"));
    // A null QVariant writes no cell.
    QVERIFY(!sheet.has(QStringLiteral("G4")));
}

void TestGridExport::sheetNameFollowsTheTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("plain") << "住户报修统计列表" << "住户报修统计列表";
    // Each of / [ ] : * ? becomes _, so ]:*? after 2024 gives four underscores; a 40-character
    // title is cut to 31, and an empty title falls back to Sheet1.
    QTest::newRow("forbidden characters") << "收支/统计[2024]:*?" << "收支_统计_2024____";
    QTest::newRow("too long") << QString(40, QChar(0x8D39)) << QString(31, QChar(0x8D39));
    QTest::newRow("empty") << "" << "Sheet1";
}

void TestGridExport::sheetNameFollowsTheTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, sheet);
    const QString path = m_dir.filePath(QStringLiteral("named.xlsx"));
    QVERIFY(WriteGridXlsx(feeGrid(), title, path));
    XlsxSheet read;
    QString error;
    QVERIFY2(read.load(path, &error), qPrintable(error));
    QCOMPARE(read.sheetName(), sheet);
}

void TestGridExport::emptyGridKeepsItsTitles()
{
    GridSnapshot grid = feeGrid();
    // With no rows only the title row is written, so the last row is 1 and G1 still holds the last
    // title.
    grid.rows.clear();
    const QString path = m_dir.filePath(QStringLiteral("empty.xlsx"));
    QVERIFY(WriteGridXlsx(grid, QStringLiteral("空表"), path));
    XlsxSheet sheet;
    QString error;
    QVERIFY2(sheet.load(path, &error), qPrintable(error));
    QCOMPARE(sheet.maxRow(), 1);
    QCOMPARE(sheet.text(QStringLiteral("G1")), QStringLiteral("录入日期"));
}

void TestGridExport::unwritablePathFails()
{
    QString error;
    // Missing folders are not created: the write fails and error must carry a message.
    QVERIFY(!WriteGridXlsx(feeGrid(), QStringLiteral("x"), m_dir.filePath(QStringLiteral("no/such/dir/x.xlsx")), &error));
    QVERIFY(!error.isEmpty());
}

void TestGridExport::visibleExportOpensTheWorkbook()
{
    // messages counts the message boxes shown while it exists; 0 here means the export raised
    // none.
    ScriptedMessages messages;
    // true asks for the workbook to be opened; the export picks its own path, reported by
    // lastExportPath.
    QVERIFY(ExportToExcel(feeGrid(), QStringLiteral("费用项目管理"), true));
    QCOMPARE(messages.count(), 0);
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.first(), lastExportPath());
    QVERIFY(lastExportPath().endsWith(QStringLiteral(".xlsx")));
    XlsxSheet sheet;
    QString error;
    QVERIFY2(sheet.load(lastExportPath(), &error), qPrintable(error));
    QCOMPARE(sheet.text(QStringLiteral("B2")), QStringLiteral("水费"));

    // A second export right away gets a file of its own.
    const QString first = lastExportPath();
    QVERIFY(ExportToExcel(feeGrid(), QStringLiteral("费用项目管理"), true));
    QVERIFY(lastExportPath() != first);
    QVERIFY(QFile::exists(first));
    // The export leaves its files in place, so the test removes both itself.
    QFile::remove(first);
    QFile::remove(lastExportPath());
}

void TestGridExport::noProgramToOpenItShowsTheErrorBox()
{
    ScriptedMessages messages;
    // The opener reports failure, so the export must fail and show exactly one error box with this
    // caption, text and kind, after calling the opener once.
    m_openResult = false;
    QVERIFY(!ExportToExcel(feeGrid(), QStringLiteral("费用项目管理"), true));
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().caption, QStringLiteral("错误"));
    QCOMPARE(messages.last().text, QStringLiteral("系统中的MS Excel软件没有安装或安装不正确！"));
    QCOMPARE(messages.last().kind, int(MessError));
    QFile::remove(lastExportPath());
}

void TestGridExport::invisibleExportOpensNothing()
{
    ScriptedMessages messages;
    // With opening set to fail, an export not to be shown still succeeds, never calls the opener
    // and leaves its file.
    m_openResult = false;
    QVERIFY(ExportToExcel(feeGrid(), QStringLiteral("费用项目管理"), false));
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(messages.count(), 0);
    QVERIFY(QFile::exists(lastExportPath()));
    QFile::remove(lastExportPath());
}

// Exports are never removed by hand: of the earlier folders a few newest stay,
// and older ones go once a day has passed.
void TestGridExport::oldExportFoldersArePrunedButNotTheNewest()
{
    // A temporary folder of its own is set as TMPDIR for this test only; the guard puts the old
    // value back on every exit, a failed QVERIFY included.
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QByteArray before = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", before); });
    QDir folder(tmp.path());
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Eight earlier export folders, each holding a file and aged 10 - i days: old0 is ten days old
    // and old7 three, so all are past a day.
    for (int i = 0; i < 8; ++i) {
        const QString name = QStringLiteral("velmora-export-old%1").arg(i);
        QVERIFY(folder.mkdir(name));
        QFile file(folder.filePath(name + QStringLiteral("/list.xlsx")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Two days old and older, the newest last.
        const struct utimbuf times{time_t(now - (10 - i) * 86400), time_t(now - (10 - i) * 86400)};
        QCOMPARE(::utime(QFile::encodeName(folder.filePath(name)).constData(), &times), 0);
    }
    // A folder without the export prefix, which pruning must leave alone.
    QVERIFY(folder.mkdir(QStringLiteral("other-program")));
    QVERIFY(ExportToExcel(feeGrid(), QStringLiteral("费用项目管理"), false));
    QStringList left = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    left.sort();
    // The new one and the four newest before it; another program's folder stays.
    QCOMPARE(left.size(), 6);
    QVERIFY(left.contains(QStringLiteral("other-program")));
    for (int i = 0; i < 4; ++i)
        QVERIFY(!left.contains(QStringLiteral("velmora-export-old%1").arg(i)));
    for (int i = 4; i < 8; ++i)
        QVERIFY(left.contains(QStringLiteral("velmora-export-old%1").arg(i)));
}

void TestGridExport::exportsGoToPrivateFoldersOfTheirOwn_data()
{
    QTest::addColumn<bool>("plantLink");
    // Either a symbolic link to another folder or a plain file is planted at velmora-export in the
    // export temporary folder.
    QTest::newRow("link at a guessable name") << true;
    QTest::newRow("file at a guessable name") << false;
}

// Another user of the machine may have put a link or a file at any name in
// the temporary folder before the export: it is neither followed nor replaced.
void TestGridExport::exportsGoToPrivateFoldersOfTheirOwn()
{
    QFETCH(bool, plantLink);
    const QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString planted = m_tmp.filePath(QStringLiteral("velmora-export"));
    // Removes what an earlier row planted, so the link or file can be made afresh.
    QFile::remove(planted);
    if (plantLink) {
        QVERIFY(QFile::link(elsewhere.path(), planted));
    } else {
        QFile file(planted);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // This content is checked unchanged at the end.
        file.write("someone else's");
    }

    ScriptedMessages messages;
    // Two exports in a row, neither to be shown; neither may raise a message box.
    QVERIFY(ExportToExcel(feeGrid(), QStringLiteral("费用项目管理"), false));
    const QString first = lastExportPath();
    QVERIFY(ExportToExcel(feeGrid(), QStringLiteral("费用项目管理"), false));
    const QString second = lastExportPath();
    QCOMPARE(messages.count(), 0);

    // Any group or other permission bit on an export folder would let another user read or change
    // its workbook.
    const QFile::Permissions othersMay = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                         | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QStringList folders;
    for (const QString &path : {first, second}) {
        QVERIFY(QFile::exists(path));
        // For each export its folder must be no link, sit directly in m_tmp by its real path, be
        // closed to group and others, be writable by the owner and not be the planted name.
        const QFileInfo folder(QFileInfo(path).absolutePath());
        QVERIFY2(!folder.isSymLink(), qPrintable(folder.filePath()));
        QCOMPARE(folder.canonicalPath(), QFileInfo(m_tmp.path()).canonicalFilePath());
        QCOMPARE(folder.permissions() & othersMay, QFile::Permissions());
        QVERIFY(folder.permissions().testFlag(QFile::WriteOwner));
        QVERIFY(folder.filePath() != planted);
        folders << folder.filePath();
    }
    // The two exports must be in different folders.
    QVERIFY2(folders.first() != folders.last(), qPrintable(folders.first()));
    // Nothing was written through the link, and the planted entry is left as it was: still a link,
    // or the file with its content.
    QVERIFY(QDir(elsewhere.path()).isEmpty());
    QCOMPARE(QFileInfo(planted).isSymLink(), plantLink);
    if (!plantLink) {
        QFile file(planted);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("someone else's"));
    }
    // Removed so the next data row starts without it.
    QFile::remove(planted);
}

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
