/*
 * Checks GridView and its helpers against a test database. Rows go into T_FYinfo through
 * addFeeItem, and openFeeItems runs a query into a QSqlQueryModel that the grid was bound to with
 * setRecordSet; the grid's model then follows each reload. LoadGridConfig and SaveGridConfig read
 * and write column settings per key in cfg_Grid, and the key FYinfoGL holds stored settings for
 * seven columns. Modal dialogs are driven by a QTimer::singleShot(0) lambda queued before the call
 * that opens them, so the lambda runs inside the dialog's own event loop. ScriptedMessages answers
 * and records message boxes.
 */
#include "app/datamodule.h"
#include "app/grid/gridcolumnformats.h"
#include "app/grid/gridconfig.h"
#include "app/grid/gridmodel.h"
#include "app/grid/gridview.h"
#include "app/grid/pendingbatchmodel.h"
#include "app/grid/tdlgeditcurlist.h"
#include "app/grid/tfrmdispfieldxz.h"
#include "app/rules/numberformat.h"
#include "dbtestmain.h"
#include "scriptedmessages.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>

// The data grid: settings kept in cfg_Grid, display formats by class,
// footers, title-click sorting and the small dialogs of the grid menu.
class TestGrid : public QObject {
    Q_OBJECT

private slots:
    void classFormats_data();
    void classFormats();

    void modelPassesTheTester();
    void aLongRecordSetIsPassedOnOnceAsItIsFetched();
    void storedSettingsReplaceDesignedColumns();
    void keyWithoutRowsKeepsDesignedColumns();
    void hiddenColumnComesBackUnlessSaved();
    void savedOrderAndWidthsPersist();
    void chooserCancelChangesNothing();

    void titleClickSorting_data();
    void titleClickSorting();
    void titleClickOnClosedRecordSetDoesNothing();

    void footerShowsTextAndSum();
    void snapshotHoldsHiddenColumnsAndRawValues();
    void reopeningStartsOnFirstRowAndKeepsLayout();
    void askColumnValue();
    void tickColumnTakesAClickInAReadOnlyGrid();

private:
    static void addFeeItem(const QString &code, const QString &name, double price, const QString &memo);
    static void openFeeItems(QSqlQueryModel *records);
    static GridColumns designedColumns();
    static void clickTitle(GridView *grid, int column);
};

// Inserts one row through the default database connection, with values bound by name.
void TestGrid::addFeeItem(const QString &code, const QString &name, double price, const QString &memo)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("insert into T_FYinfo (F_code, F_name, F_SFprice, F_memo1) values (:c, :n, :p, :m)"));
    q.bindValue(QStringLiteral(":c"), code);
    q.bindValue(QStringLiteral(":n"), name);
    q.bindValue(QStringLiteral(":p"), price);
    q.bindValue(QStringLiteral(":m"), memo);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

// Ordering by F_code gives the insertion order 001, 002, 003, which the sorting tests take as the
// unsorted state.
void TestGrid::openFeeItems(QSqlQueryModel *records)
{
    QVERIFY(dmData().OpenQuery(records, QStringLiteral("select * from T_FYinfo order by F_code")));
}

// Four columns in the order the fee table is read, each with its caption; used as the grid's
// columns before any stored settings apply.
GridColumns TestGrid::designedColumns()
{
    return {{QStringLiteral("F_code"), QStringLiteral("编号")},
            {QStringLiteral("F_name"), QStringLiteral("名称")},
            {QStringLiteral("F_SFprice"), QStringLiteral("单位价格")},
            {QStringLiteral("F_memo1"), QStringLiteral("备注")}};
}

// Shows the grid first if it is hidden, because a header that was never laid out has no section
// positions. It then clicks the middle of the section: a section at viewport x 100 with width 80
// is clicked at x 140.
void TestGrid::clickTitle(GridView *grid, int column)
{
    if (!grid->isVisible()) {
        grid->resize(500, 240);
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid));
    }
    QHeaderView *header = grid->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void TestGrid::classFormats_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("formatClass");
    // When formatFor finds no match, it leaves the output untouched, so "-" survives as the
    // expected result.
    QTest::addColumn<QString>("expected");   // amount, price, total or "-" for none
    QTest::newRow("1 total price") << "F_totalPrice" << 1 << "total";
    QTest::newRow("1 unit price") << "F_price" << 1 << "price";
    QTest::newRow("1 amount") << "F_amount" << 1 << "amount";
    // F_SFprice gets no format in class 1, yet the same field gets price in class 5, as the later
    // rows show.
    QTest::newRow("1 price without underscore") << "F_SFprice" << 1 << "-";
    QTest::newRow("2 total price") << "F_totalPrice" << 2 << "total";
    QTest::newRow("2 unit price") << "F_price" << 2 << "total";
    QTest::newRow("2 area") << "F_buildArea" << 2 << "amount";
    QTest::newRow("3 price") << "F_YSprice" << 3 << "total";
    QTest::newRow("4 value column") << "F_SZ12" << 4 << "total";
    QTest::newRow("5 price") << "F_SFprice" << 5 << "price";
    QTest::newRow("5 code") << "F_code" << 5 << "-";
    QTest::newRow("unknown class") << "F_price" << 7 << "-";
}

void TestGrid::classFormats()
{
    QFETCH(QString, field);
    QFETCH(int, formatClass);
    QFETCH(QString, expected);
    // Each format string is named after its own slot, so the result shows which slot formatFor
    // picked.
    const GridColumnFormats::Formats f{QStringLiteral("amount"), QStringLiteral("price"), QStringLiteral("total")};
    QString format = QStringLiteral("-");
    const bool matched = GridColumnFormats::formatFor(field, formatClass, f, &format);
    QCOMPARE(matched, expected != QLatin1String("-"));
    QCOMPARE(format, expected);
}

void TestGrid::modelPassesTheTester()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    addFeeItem(QStringLiteral("001"), QStringLiteral("水费"), 2.5, QString());
    QSqlQueryModel records;
    GridView grid;
    grid.setColumns(designedColumns());
    grid.setRecordSet(&records);
    // The tester is attached before the first open, so it checks every signal sent during the
    // reloads, title clicks and config load that follow.
    QAbstractItemModelTester tester(grid.gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    openFeeItems(&records);
    addFeeItem(QStringLiteral("002"), QStringLiteral("电费"), 0.8, QString());
    openFeeItems(&records);
    QCOMPARE(grid.rowCount(), 2);
    clickTitle(&grid, 1);
    grid.setSortMode(GridView::SortMode::AnyColumn);
    clickTitle(&grid, 1);
    // Loading stored settings replaces the columns but keeps the rows: the row count is still 2
    // afterwards.
    LoadGridConfig(&grid, QStringLiteral("FYinfoGL"));
    QCOMPARE(grid.rowCount(), 2);
}

void TestGrid::aLongRecordSetIsPassedOnOnceAsItIsFetched()
{
    // A record set arrives in pieces; passing the whole list on again for
    // every piece made a list of 100,000 houses take seconds to open.
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    // One transaction around the 700 inserts keeps setup fast; commit must succeed before the
    // query reads them.
    QSqlDatabase::database().transaction();
    for (int i = 0; i < 700; ++i)
        addFeeItem(QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("项目%1").arg(i), i, QString());
    QVERIFY(QSqlDatabase::database().commit());

    QSqlQueryModel records;
    GridView grid;
    grid.setColumns(designedColumns());
    grid.setRecordSet(&records);
    QAbstractItemModelTester tester(grid.gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    int announced = 0;
    // Counts rows rather than signals, so the total is 700 however the fetch is split into pieces.
    connect(grid.gridModel(), &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex &, int first, int last) { announced += last - first + 1; });
    QSignalSpy removed(grid.gridModel(), &QAbstractItemModel::rowsRemoved);

    openFeeItems(&records);
    QCOMPARE(grid.rowCount(), 700);
    QCOMPARE(announced, 700);
    QCOMPARE(removed.count(), 0);
    // Column 1 is F_name in the designed order, and reading row 699 proves the last piece arrived.
    QCOMPARE(grid.gridModel()->data(grid.gridModel()->index(699, 1)).toString(), QStringLiteral("项目699"));

    // Opened again, the old rows go once and the new ones come once.
    announced = 0;
    openFeeItems(&records);
    QCOMPARE(grid.rowCount(), 700);
    QCOMPARE(announced, 700);
    // A reopen removes the old rows with exactly one signal.
    QCOMPARE(removed.count(), 1);
}

void TestGrid::storedSettingsReplaceDesignedColumns()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    GridView grid;
    grid.setColumns({{QStringLiteral("F_code"), QStringLiteral("designed")}});
    // Keys match without regard to letter case.
    LoadGridConfig(&grid, QStringLiteral("fyinfogl"));
    const GridColumns columns = grid.columns();
    // The seven stored columns replace the single designed one, including its caption.
    QCOMPARE(columns.size(), 7);
    QCOMPARE(columns.at(0).fieldName, QStringLiteral("F_code"));
    QCOMPARE(columns.at(0).caption, QStringLiteral("编号"));
    QCOMPARE(columns.at(3).fieldName, QStringLiteral("F_SFprice"));
    QCOMPARE(columns.at(3).displayFormat, QStringLiteral("￥,0.00##;-￥,0.00##"));
    QCOMPARE(columns.at(3).width, 80);
}

void TestGrid::keyWithoutRowsKeepsDesignedColumns()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    ScriptedMessages messages;
    GridView grid;
    grid.setColumns(designedColumns());
    // When a key has no cfg_Grid rows, loading leaves the designed columns exactly as they were.
    LoadGridConfig(&grid, QStringLiteral("NoSuchGrid"));
    QCOMPARE(grid.columns(), designedColumns());

    grid.setColumnVisible(0, false);
    // Saving under such a key writes no row and raises no message, as the count of 0 and the empty
    // message log show.
    SaveGridConfig(&grid, QStringLiteral("NoSuchGrid"));
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("select count(*) from cfg_Grid where F_name = 'NoSuchGrid'")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    QCOMPARE(messages.count(), 0);
}

void TestGrid::hiddenColumnComesBackUnlessSaved()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    ScriptedMessages messages;
    const QString key = QStringLiteral("FYinfoGL");
    {
        GridView grid;
        grid.setGridKey(key);
        // The grid key is set so that the menu actions N1 and N2 know where to save.
        LoadGridConfig(&grid, key);
        // The chooser lists the titles in grid order; untick "名称".
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<TFrmDispFieldXZ *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto *list = dialog->findChild<QListWidget *>(QStringLiteral("CheckListBox1"));
            QCOMPARE(list->item(1)->text(), QStringLiteral("名称"));
            list->item(1)->setCheckState(Qt::Unchecked);
            dialog->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        });
        // The action opens the chooser modally and returns only after the queued lambda clicks
        // Button1; the column is hidden but not saved.
        grid.findChild<QAction *>(QStringLiteral("N1"))->trigger();
        QVERIFY(grid.isColumnHidden(1));
        QVERIFY(!grid.columns().at(1).visible);
    }
    {
        GridView grid;
        // A fresh grid loading the same key shows the column again, which proves the chooser
        // stored nothing.
        LoadGridConfig(&grid, key);
        QVERIFY(!grid.isColumnHidden(1));
    }
    {
        GridView grid;
        grid.setGridKey(key);
        LoadGridConfig(&grid, key);
        grid.setColumnVisible(1, false);
        // The answer is queued before the save action asks its question; answering No must leave
        // cfg_Grid unchanged.
        messages.answerNext(AnswerNo);
        grid.findChild<QAction *>(QStringLiteral("N2"))->trigger();
        QCOMPARE(messages.last().text, QStringLiteral("真的要保存当前网格设置吗？"));
        QCOMPARE(messages.last().kind, int(MessQuestion));
    }
    {
        GridView grid;
        grid.setGridKey(key);
        LoadGridConfig(&grid, key);
        // The column is still visible here because the No answer saved nothing.
        QVERIFY(!grid.isColumnHidden(1));
        grid.setColumnVisible(1, false);
        messages.answerNext(AnswerYes);
        grid.findChild<QAction *>(QStringLiteral("N2"))->trigger();
    }
    GridView grid;
    LoadGridConfig(&grid, key);
    // After the Yes answer, the hidden flag persists and all seven columns remain stored.
    QVERIFY(grid.isColumnHidden(1));
    QCOMPARE(grid.columns().size(), 7);
}

void TestGrid::savedOrderAndWidthsPersist()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    const QString key = QStringLiteral("FYinfoGL");
    {
        GridView grid;
        LoadGridConfig(&grid, key);
        // Header moves change visual order only. Width and format are set on logical columns 1
        // (F_name) and 3 (F_SFprice). After the reload, columns() lists visual order with F_XQname
        // first, so F_name is found at 2 with width 150 and F_SFprice at 4 with its new format.
        grid.horizontalHeader()->moveSection(5, 0);     // the area first
        grid.setColumnWidth(1, 150);                     // a wider name
        grid.setColumnDisplayFormat(3, QStringLiteral("0.00"));
        SaveGridConfig(&grid, key);
    }
    GridView grid;
    LoadGridConfig(&grid, key);
    const GridColumns columns = grid.columns();
    QCOMPARE(columns.at(0).fieldName, QStringLiteral("F_XQname"));
    QCOMPARE(columns.at(1).fieldName, QStringLiteral("F_code"));
    QCOMPARE(columns.at(2).fieldName, QStringLiteral("F_name"));
    QCOMPARE(columns.at(2).width, 150);
    QCOMPARE(columns.at(4).displayFormat, QStringLiteral("0.00"));
}

void TestGrid::chooserCancelChangesNothing()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    GridView grid;
    grid.setColumns(designedColumns());
    // Unticks column 0 and then cancels with Button2. ChooseColumns returns false and the column
    // stays shown.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TFrmDispFieldXZ *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("字段列表"));
        dialog->setTick(0, false);
        dialog->findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    });
    QVERIFY(!ChooseColumns(&grid));
    QVERIFY(!grid.isColumnHidden(0));
}

void TestGrid::titleClickSorting_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("firstClick");    // codes in order after one click
    QTest::addColumn<QStringList>("secondClick");
    // The query's own order, which the modes without sorting keep.
    const QStringList unsorted{"001", "002", "003"};
    // The names are "b water", "C power" and "a gas". Ascending gives a gas (003), b water (001),
    // C power (002), so the letter case of "C" does not place it first.
    QTest::newRow("any column, name") << int(GridView::SortMode::AnyColumn) << 1
                                      << QStringList{"003", "001", "002"} << QStringList{"002", "001", "003"};
    // The prices are 3, 1 and 2, so ascending gives 002, 003, 001.
    QTest::newRow("any column, price") << int(GridView::SortMode::AnyColumn) << 2
                                       << QStringList{"002", "003", "001"} << QStringList{"001", "003", "002"};
    // The memos are z, y and x, so ascending reverses the query order.
    QTest::newRow("any column, remark") << int(GridView::SortMode::AnyColumn) << 3
                                        << QStringList{"003", "002", "001"} << QStringList{"001", "002", "003"};
    // AnyButMemo ignores clicks on the memo column, and None ignores every column; both keep the
    // query order.
    QTest::newRow("remark not sorted") << int(GridView::SortMode::AnyButMemo) << 3 << unsorted << unsorted;
    QTest::newRow("no sorting") << int(GridView::SortMode::None) << 1 << unsorted << unsorted;
}

void TestGrid::titleClickSorting()
{
    QFETCH(int, mode);
    QFETCH(int, column);
    QFETCH(QStringList, firstClick);
    QFETCH(QStringList, secondClick);
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    addFeeItem(QStringLiteral("001"), QStringLiteral("b water"), 3, QStringLiteral("z"));
    addFeeItem(QStringLiteral("002"), QStringLiteral("C power"), 1, QStringLiteral("y"));
    addFeeItem(QStringLiteral("003"), QStringLiteral("a gas"), 2, QStringLiteral("x"));
    QSqlQueryModel records;
    GridView grid;
    grid.resize(400, 200);
    grid.setColumns(designedColumns());
    grid.setRecordSet(&records);
    grid.setSortMode(GridView::SortMode(mode));
    openFeeItems(&records);
    // The current record is 002. After each sort it must stay on 002 even when its row moves.
    grid.setCurrentRow(1);   // on 002

    auto codes = [&grid] {
        QStringList out;
        for (int r = 0; r < grid.rowCount(); ++r)
            out << grid.value(r, QStringLiteral("F_code")).toString();
        return out;
    };
    clickTitle(&grid, column);
    QCOMPARE(codes(), firstClick);
    QCOMPARE(grid.currentValue(QStringLiteral("F_code")).toString(), QStringLiteral("002"));
    if (GridView::SortMode(mode) == GridView::SortMode::None)
        QVERIFY(!grid.sortMarker(column));
    else
        QCOMPARE(grid.sortMarker(column), Qt::AscendingOrder);
    clickTitle(&grid, column);
    QCOMPARE(codes(), secondClick);
    if (GridView::SortMode(mode) != GridView::SortMode::None)
        QCOMPARE(grid.sortMarker(column), Qt::DescendingOrder);
    // A third click returns to ascending, so clicks alternate between ascending and descending and
    // never go back to unsorted.
    clickTitle(&grid, column);
    QCOMPARE(codes(), firstClick);
}

void TestGrid::titleClickOnClosedRecordSetDoesNothing()
{
    // Without a database, the record set is never opened; a title click on it must set no sort
    // marker.
    GridView grid;
    grid.setColumns(designedColumns());
    QSqlQueryModel records;
    grid.setRecordSet(&records);
    grid.setSortMode(GridView::SortMode::AnyColumn);
    grid.resize(400, 200);
    clickTitle(&grid, 0);
    QVERIFY(!grid.sortMarker(0));
}

void TestGrid::footerShowsTextAndSum()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    addFeeItem(QStringLiteral("001"), QStringLiteral("a"), 1234.5, QString());
    addFeeItem(QStringLiteral("002"), QStringLiteral("b"), 0.25, QString());
    QSqlQueryModel records;
    GridView grid;
    GridColumns columns = designedColumns();
    columns[0].footerType = GridColumn::FooterText;
    columns[0].footerText = QStringLiteral("合  计");
    columns[2].footerType = GridColumn::FooterSum;
    columns[2].displayFormat = QStringLiteral("￥,0.00");
    grid.setColumns(columns);
    grid.setRecordSet(&records);
    QVERIFY(grid.hasFooter());
    QCOMPARE(grid.footerText(0), QStringLiteral("合  计"));
    openFeeItems(&records);
    // The sum is 1234.5 + 0.25 = 1234.75, formatted with the column's display format.
    QCOMPARE(grid.gridModel()->columnSum(2), 1234.75);
    QCOMPARE(grid.footerText(2), formatNumber(1234.75, QStringLiteral("￥,0.00")));
    // A column with no footer type shows an empty footer.
    QCOMPARE(grid.footerText(1), QString());
    // Cells use the column's format too; the raw value stays reachable.
    const QModelIndex cell = grid.gridModel()->index(0, 2);
    QCOMPARE(cell.data().toString(), formatNumber(1234.5, QStringLiteral("￥,0.00")));
    QCOMPARE(cell.data(GridModel::RawValueRole).toDouble(), 1234.5);
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    auto *footer = grid.findChild<QWidget *>(QStringLiteral("GridFooter"));
    QVERIFY(footer && footer->isVisible());
    // The footer widget is placed below the rows' viewport, not over it.
    QVERIFY(footer->geometry().top() > grid.viewport()->geometry().bottom());
}

void TestGrid::snapshotHoldsHiddenColumnsAndRawValues()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    addFeeItem(QStringLiteral("001"), QStringLiteral("水费"), 2.5, QStringLiteral("memo"));
    QSqlQueryModel records;
    GridView grid;
    grid.setColumns(designedColumns());
    grid.setRecordSet(&records);
    openFeeItems(&records);
    grid.setColumnVisible(1, false);
    grid.horizontalHeader()->moveSection(3, 0);
    // The snapshot lists all four columns in visual order, hidden ones included. With F_memo1
    // moved to the front, the order is memo, code, name (hidden), price.
    const GridSnapshot snap = grid.snapshot();
    QCOMPARE(snap.columns.size(), 4);
    QCOMPARE(snap.columns.at(0).fieldName, QStringLiteral("F_memo1"));
    QCOMPARE(snap.columns.at(2).fieldName, QStringLiteral("F_name"));
    QVERIFY(!snap.columns.at(2).visible);
    QCOMPARE(snap.rows.size(), 1);
    QCOMPARE(snap.rows.at(0).at(0).toString(), QStringLiteral("memo"));
    QCOMPARE(snap.rows.at(0).at(2).toString(), QStringLiteral("水费"));
    // Rows keep raw values: the price comes back as the double 2.5, not as formatted text.
    QCOMPARE(snap.rows.at(0).at(3).toDouble(), 2.5);
}

void TestGrid::reopeningStartsOnFirstRowAndKeepsLayout()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    for (const char *code : {"001", "002", "003"})
        addFeeItem(QString::fromLatin1(code), QString::fromLatin1(code), 1, QString());
    QSqlQueryModel records;
    GridView grid;
    grid.setColumns(designedColumns());
    grid.setRecordSet(&records);
    openFeeItems(&records);
    QCOMPARE(grid.currentRow(), 0);
    grid.setColumnWidth(1, 177);
    grid.setColumnVisible(3, false);
    grid.horizontalHeader()->moveSection(2, 0);
    grid.setCurrentRow(2);
    // The spy is created after the layout changes, so it records only the moves caused by the
    // reopen.
    QSignalSpy moved(&grid, &GridView::currentRowChanged);
    openFeeItems(&records);
    // Reopening returns to row 0, while the width, the hidden column and the moved F_SFprice all
    // stay as set.
    QCOMPARE(grid.currentRow(), 0);
    QVERIFY(!moved.isEmpty());
    QCOMPARE(moved.last().at(0).toInt(), 0);
    QCOMPARE(grid.columnWidth(1), 177);
    QVERIFY(grid.isColumnHidden(3));
    QCOMPARE(grid.columns().at(0).fieldName, QStringLiteral("F_SFprice"));

    // An empty result leaves no current row: currentRow is -1 and the signal reports -1.
    QVERIFY(dmData().OpenQuery(&records, QStringLiteral("select * from T_FYinfo where F_code = 'none'")));
    QCOMPARE(grid.currentRow(), -1);
    QCOMPARE(moved.last().at(0).toInt(), -1);
}

void TestGrid::askColumnValue()
{
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TDLGeditCurList *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("批量修改当前列"));
        dialog->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral(" 二号 "));
        dialog->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    });
    // The typed text comes back as it is, spaces kept; cancelling with Button2 returns an empty
    // string even though text was typed.
    QCOMPARE(AskColumnValue(QStringLiteral("F_FZname")), QStringLiteral(" 二号 "));
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TDLGeditCurList *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("x"));
        dialog->findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    });
    QCOMPARE(AskColumnValue(QStringLiteral("F_FZname")), QString());
}

// A tick column (the cash desk's "交费") is ticked with one click although
// the grid takes no typing; the value goes to the record set as 1 or 0 and
// the cell shows the box, not the number. A record set that refuses changes
// shows the box without letting it be ticked.
void TestGrid::tickColumnTakesAClickInAReadOnlyGrid()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    PendingBatch batch;
    // Two pending rows, with F_JFflag 0 in the first row and 1 in the second.
    batch.load({QStringLiteral("F_ID"), QStringLiteral("F_JFflag"), QStringLiteral("F_name")},
               {{{QStringLiteral("F_ID"), 1}, {QStringLiteral("F_JFflag"), 0}, {QStringLiteral("F_name"), QStringLiteral("水费")}},
                {{QStringLiteral("F_ID"), 2}, {QStringLiteral("F_JFflag"), 1}, {QStringLiteral("F_name"), QStringLiteral("电费")}}});
    PendingBatchModel records(&batch);
    GridView grid;
    GridColumn tick;
    tick.fieldName = QStringLiteral("F_JFflag");
    tick.caption = QStringLiteral("交费");
    tick.tickBox = true;
    GridColumn name;
    name.fieldName = QStringLiteral("F_name");
    name.caption = QStringLiteral("费项名称");
    grid.setColumns({tick, name});
    grid.setRecordSet(&records);
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    const QModelIndex first = grid.model()->index(0, 0);
    // The tick cell has no display text, so the box is drawn instead of the number.
    QCOMPARE(first.data(Qt::DisplayRole), QVariant());
    QCOMPARE(first.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(grid.model()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The name column is not editable, so the grid takes no typing.
    QVERIFY(!(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable));

    QStyleOptionViewItem option;
    option.initFrom(grid.viewport());
    option.rect = grid.visualRect(first);
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    // Asks the style for the check box rectangle the view would draw in this cell, so the click
    // lands on the box itself. The two clicks turn the value from 0 to 1 and back to 0.
    const QRect box = grid.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &grid);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, box.center());
    QCOMPARE(batch.value(0, QStringLiteral("F_JFflag")).toInt(), 1);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, box.center());
    QCOMPARE(batch.value(0, QStringLiteral("F_JFflag")).toInt(), 0);

    addFeeItem(QStringLiteral("001"), QStringLiteral("水费"), 1, QString());
    QSqlQueryModel stored;
    openFeeItems(&stored);
    // QSqlQueryModel is read-only. A tick column on it still shows the box, but the cell is not
    // user-checkable.
    tick.fieldName = QStringLiteral("F_SFprice");
    grid.setColumns({tick, name});
    grid.setRecordSet(&stored);
    QCOMPARE(grid.rowCount(), 1);
    QVERIFY(!(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsUserCheckable));
}

VEL_DB_TEST_MAIN(TestGrid)
#include "tst_grid.moc"
