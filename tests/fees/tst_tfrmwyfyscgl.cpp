/*
 * Tests for the payable-fee window TfrmWYFYscgl, each run against a fresh test database. init
 * seeds water and power as fee items charged by usage and the service fee as an item charged by
 * area. Records are added through addRecord, whose defaults give a known reading, price and
 * deadline; each test then opens an EstateSession, most after seeding, and a Window. Changes typed
 * into the grid, generated ledgers and redated rows all collect in one pending batch, which is
 * saved or cancelled as a whole. Tests check the grid, the batch state, the rows in T_wyFYrec and
 * the messages recorded by ScriptedMessages. Modal dialogs are matched by object name through
 * whenOpens.
 */
#include "../estate/estatefixture.h"
#include "../estate/estatesession.h"
#include "app/datamodule.h"
#include "app/grid/gridcelldelegate.h"
#include "app/grid/gridview.h"
#include "app/grid/pendingbatchmodel.h"
#include "app/recordmanager/reportactions.h"
#include "app/recordmanager/batchediting.h"
#include "app/recordmanager/filterbar.h"
#include "app/recordmanager/inputs/tickdateedit.h"
#include "app/recordmanager/statuspanels.h"
#include "app/recordmanager/valuelistpanel.h"
#include "app/recordmanager/windowtoolbar.h"
#include "app/rules/pendingbatch.h"
#include "db/dialect.h"
#include "dbtestmain.h"
#include "fees/payablefees/tfrmwyfyscgl.h"
#include "fees/rules/ledgergeneration.h"
#include "scriptedmessages.h"
#include "sharedfeefixture.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QCheckBox>
#include <QTimer>
#include <QToolButton>

using namespace estatefixture;

namespace {

// Fee kinds as shown in the kind box and stored in F_SFtype, followed by item names and area
// names.
const QString kUsage = QStringLiteral("按用量");
const QString kArea = QStringLiteral("按面积");
const QString kWater = QStringLiteral("水费");
const QString kPower = QStringLiteral("电费");
const QString kService = QStringLiteral("物业管理费");
const QString kSunny = QStringLiteral("阳光小区");
const QString kMoon = QStringLiteral("月亮小区");

// All record dates are set relative to the current date, so they fall inside the window's default
// range of this month.
QDate today()
{
    return QDate::currentDate();
}

void run(const QString &sql)
{
    QSqlQuery q;
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QLatin1Char(' ') + sql));
}

// Reads one number from a count query. A failed query or one with no row gives -1, so the failure
// shows up as a mismatched count instead of as zero.
int rowCount(const QString &sql)
{
    QSqlQuery q;
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// insertRow returns the new row's id, so a value above zero means the item was stored.
void addItem(const QString &code, const QString &name, const QString &kind, double price)
{
    QVERIFY(insertRow(QStringLiteral("T_FYinfo"), {{QStringLiteral("F_code"), code},
                                                   {QStringLiteral("F_name"), name},
                                                   {QStringLiteral("F_SFtype"), kind},
                                                   {QStringLiteral("F_SFprice"), price}})
            > 0);
}

// A payable-fee record of an item; more values override the defaults.
int addRecord(const QString &room, const QString &item = kWater, const QVariantMap &more = {})
{
    // Defaults: readings of 100 to 100, so the amount used is 0, a price of 2, a total of 0 and a
    // deadline of 2030-01-20. Setting the end reading to 130 therefore gives an amount of 30 and a
    // total of 60. The service fee is filed by area and every other item by usage.
    QVariantMap v{{QStringLiteral("F_mainID"), 1},
                  {QStringLiteral("F_FZcode"), room},
                  {QStringLiteral("F_XQname"), kSunny},
                  {QStringLiteral("F_LDcode"), QStringLiteral("1")},
                  {QStringLiteral("F_FZname"), QStringLiteral("业主") + room},
                  {QStringLiteral("F_SFtype"), item == kService ? kArea : kUsage},
                  {QStringLiteral("F_SFname"), item},
                  {QStringLiteral("F_fromDate"), today().addMonths(-1)},
                  {QStringLiteral("F_toDate"), today()},
                  {QStringLiteral("F_SFdate"), QDate(2030, 1, 20)},
                  {QStringLiteral("F_Bamount"), 100.0},
                  {QStringLiteral("F_Eamount"), 100.0},
                  {QStringLiteral("F_amount"), 0.0},
                  {QStringLiteral("F_price"), 2.0},
                  {QStringLiteral("F_totalPrice"), 0.0},
                  {QStringLiteral("F_editDate"), today()}};
    // Each extra value replaces the default of the same key, and keys without a default are added.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        v.insert(it.key(), it.value());
    return insertRow(QStringLiteral("T_wyFYrec"), v);
}


}  // namespace

// The payable-fee window: the fee item chosen on the left, the filters, the
// batch typed into the grid, generated or dropped, written in one piece, and
// paid records left as they are.
class TestPayableFeeWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void kindAndItemChooseTheListAndCaption();
    void itemListHoldsTheItemsOfHisAreas();
    void itemsAreListedInCodeOrder();
    void filtersNarrowTheList_data();
    void filtersNarrowTheList();
    void gridEditingKeepsUsageAndAmountInStep();
    void gridCellsKeepEveryDecimalAndTakeDays_data();
    void gridCellsKeepEveryDecimalAndTakeDays();
    void batchEditingHidesTheToolbarAndTintsTheKeys();
    void cancelledBatchLeavesNoTrace();
    void refusedRowLeavesTheWholeBatchPending();
    void paidRowRefusesEditDeleteAndTyping();
    void closingWithPendingChangesAsks_data();
    void closingWithPendingChangesAsks();
    void deleteAsksWithTheDeadline_data();
    void deleteAsksWithTheDeadline();
    void toolbarOpensTheEditWindowOfThePage_data();
    void toolbarOpensTheEditWindowOfThePage();
    void dateDialogRedatesTheUnpaidRowsIntoTheBatch();
    void ledgerDialogCancelledChangesNothing();
    void printMenuFollowsThePage_data();
    void printMenuFollowsThePage();
    void sortedGridTypesIntoTheRowShown();

private:
    // data is declared before window, so it is built first and destroyed last. The constructor
    // shows the window and waits until it is exposed.
    struct Window {
        TdmData data;
        TfrmWYFYscgl window;
        Window()
        {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        // Room codes of the current grid, in display order, so sorting and filtering are visible
        // in the result.
        QStringList rooms() const
        {
            QStringList out;
            GridView *grid = window.grid();
            for (int r = 0; r < grid->rowCount(); ++r)
                out << grid->value(r, QStringLiteral("F_FZcode")).toString();
            return out;
        }
        void select(const QString &room)
        {
            // Makes the row of that room current; the tool buttons act on the current row.
            window.grid()->setCurrentRow(window.grid()->findRow(QStringLiteral("F_FZcode"), room));
        }
        QAction *action(const QString &name) const { return window.findChild<QAction *>(name); }
        QToolButton *tool(const char *name) const { return window.findChild<QToolButton *>(QString::fromLatin1(name)); }
        QModelIndex cell(const QString &room, const QString &field) const
        {
            GridView *grid = window.grid();
            // The index of a room's row and a field's column in the current grid's model. It is
            // used to check flags and to set data directly.
            return grid->model()->index(grid->findRow(QStringLiteral("F_FZcode"), room), grid->columnOfField(field));
        }
        void chooseKind(const QString &kind)
        {
            QComboBox *kinds = window.findChild<QComboBox *>(QStringLiteral("cbbListType"));
            // Picks a kind by its shown text. This switches the item list and, for the area kind,
            // the grid.
            kinds->setCurrentIndex(kinds->findText(kind));
        }
        void billArea(const QString &area)
        {
            // Prepares a ledger for every house in area, for the window's current fee, billed
            // today and due a month later. The prepared rows go into the window's batch, so the
            // window is left in batch editing with them unsaved.
            fees::LedgerGeneration generation(dmData().ADOcnn(), Session::current().areaScope());
            fees::LedgerRequest request;
            request.area = area;
            request.billDate = today();
            request.deadline = today().addMonths(1);
            request.fee = window.currentFee();
            request.today = today();
            QString error;
            QVERIFY2(generation.prepare(request, &error), qPrintable(error));
            window.addGenerated(generation);
        }
    };

    // Runs work on the modal window of that class once it shows; opened tells whether it did.
    static void whenOpens(const QString &className, bool *opened, const std::function<void(QDialog *)> &work)
    {
        *opened = false;
        // Does nothing when no modal dialog is active or its object name differs, so opened stays
        // false. The date dialog test relies on this to show the dialog never opened. A dialog the
        // work leaves open is rejected so the blocked trigger returns.
        QTimer::singleShot(0, [className, opened, work] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != className)
                return;
            *opened = true;
            work(dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
    }

    // Read from the database, not the grid, so it shows only what a save wrote.
    static double stored(int id, const QString &column)
    {
        return value(QStringLiteral("T_wyFYrec"), id, column).toDouble();
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<EstateSession> m_session;
};

void TestPayableFeeWindow::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    // The codes set the list order; itemsAreListedInCodeOrder adds 001 ahead of these.
    addItem(QStringLiteral("002"), kWater, kUsage, 2);
    addItem(QStringLiteral("003"), kPower, kUsage, 0.5);
    addItem(QStringLiteral("004"), kService, kArea, 1.5);
}

void TestPayableFeeWindow::cleanup()
{
    m_session.reset();
    m_db.reset();
}

void TestPayableFeeWindow::kindAndItemChooseTheListAndCaption()
{
    m_session = std::make_unique<EstateSession>();
    addRecord(QStringLiteral("101"));
    addRecord(QStringLiteral("102"), kPower);
    addRecord(QStringLiteral("103"), kService);
    // A share of a shared meter never shows here.
    addRecord(QStringLiteral("104"), kWater, {{QStringLiteral("F_GTflag"), 1}});
    Window w;
    QComboBox *kinds = w.window.findChild<QComboBox *>(QStringLiteral("cbbListType"));
    QCOMPARE(kinds->currentText(), kUsage);
    // Four kinds are offered, although only two of them have items here.
    QCOMPARE(kinds->count(), 4);
    QTableWidget *items = w.window.findChild<QTableWidget *>(QStringLiteral("vleList"));
    QCOMPARE(items->rowCount(), 2);
    // The first column numbers the items from 1, and the header of the second shows the chosen
    // kind.
    QCOMPARE(items->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(items->item(0, 1)->text(), kWater);
    QCOMPARE(items->item(1, 0)->text(), QStringLiteral("2"));
    QCOMPARE(items->horizontalHeaderItem(1)->text(), kUsage);
    QCOMPARE(w.window.windowTitle(), QStringLiteral("应交物业费用管理-->水费"));
    QCOMPARE(w.window.currentFee().price, 2.0);
    QCOMPARE(w.rooms(), QStringList{"101"});
    QCOMPARE(w.window.grid(), w.window.usageGrid());
    // The page tabs stay hidden, so the kind box alone switches between the two grids.
    QVERIFY(!w.window.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->tabBar()->isVisible());
    QCOMPARE(w.window.statusPanels()->panelText(3), QStringLiteral("记录数：1"));

    // Choosing the second item changes the caption and reloads the list with the power record.
    items->setCurrentCell(1, 1);
    QCOMPARE(w.window.windowTitle(), QStringLiteral("应交物业费用管理-->电费"));
    QCOMPARE(w.rooms(), QStringList{"102"});

    w.chooseKind(kArea);
    // The area kind switches to the quantity grid, the service fee and its price of 1.5.
    QCOMPARE(w.window.grid(), w.window.quantityGrid());
    QVERIFY(w.window.quantityGrid()->isVisible());
    QCOMPARE(w.window.windowTitle(), QStringLiteral("应交物业费用管理-->物业管理费"));
    QCOMPARE(w.window.currentFee().price, 1.5);
    QCOMPARE(w.rooms(), QStringList{"103"});

    // A kind without items: no item, nothing listed.
    w.chooseKind(QStringLiteral("按住户"));
    QCOMPARE(items->rowCount(), 0);
    QCOMPARE(w.window.windowTitle(), QStringLiteral("应交物业费用管理-->"));
    QCOMPARE(w.rooms(), QStringList());
}

void TestPayableFeeWindow::itemListHoldsTheItemsOfHisAreas()
{
    for (const QString &area : {kSunny, kMoon})
        QVERIFY(insertRow(QStringLiteral("T_FYinfo"), {{QStringLiteral("F_code"), area},
                                                       {QStringLiteral("F_name"), area + kWater},
                                                       {QStringLiteral("F_SFtype"), kUsage},
                                                       {QStringLiteral("F_XQname"), area}})
                > 0);
    // The session is limited to the sunny area with the restriction on. Items of that area and
    // items without an area are offered, and the moon item is not. The list holds only items of
    // the current kind, so the service fee is absent. The lists are sorted because only membership
    // is checked here.
    m_session = std::make_unique<EstateSession>(QStringList{kSunny}, true);
    Window w;
    QStringList items = w.window.findChild<ValueListPanel *>()->values();
    items.sort();
    QStringList expected{kWater, kPower, kSunny + kWater};
    expected.sort();
    QCOMPARE(items, expected);
}

// The first item, chosen on opening, is the same on every engine.
void TestPayableFeeWindow::itemsAreListedInCodeOrder()
{
    // Code 001 sorts before the seeded 002 and 003, so gas is listed first and chosen when the
    // window opens.
    addItem(QStringLiteral("001"), QStringLiteral("燃气费"), kUsage, 3);
    m_session = std::make_unique<EstateSession>();
    Window w;
    QCOMPARE(w.window.findChild<ValueListPanel *>()->values(), (QStringList{"燃气费", kWater, kPower}));
    QCOMPARE(w.window.currentFee().name, QStringLiteral("燃气费"));
}

void TestPayableFeeWindow::filtersNarrowTheList_data()
{
    QTest::addColumn<bool>("restricted");
    QTest::addColumn<int>("field");       // index in "查询类型：", -1 for none
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("untickFrom");
    QTest::addColumn<QStringList>("rooms");

    // By default the list starts on the first of this month, so OLD, edited the day before, is
    // left out until the from-date is unticked.
    QTest::newRow("edit dates of this month") << false << -1 << "" << false << QStringList{"A_1", "AB1", "M1"};
    QTest::newRow("earlier edit dates once unticked")
        << false << -1 << "" << true << QStringList{"OLD", "A_1", "AB1", "M1"};
    // Matching only A_1 shows that the underscore is searched for as itself rather than as
    // one-character SQL wildcard.
    QTest::newRow("underscore is a character") << false << 0 << "_" << false << QStringList{"A_1"};
    // AB1's memo "50% off" matches, while M1's "500 off" does not, so the percent sign is searched
    // for as itself.
    QTest::newRow("percent is a character") << false << 3 << "50%" << false << QStringList{"AB1"};
    // The owner name default is 业主 followed by the room, so AB matches only 业主AB1.
    QTest::newRow("owner name") << false << 2 << "AB" << false << QStringList{"AB1"};
    // With the restriction on, the moon area's M1 is dropped. Without it, the same area list still
    // shows M1.
    QTest::newRow("another operator's area") << true << -1 << "" << false << QStringList{"A_1", "AB1"};
}

void TestPayableFeeWindow::filtersNarrowTheList()
{
    QFETCH(bool, restricted);
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(bool, untickFrom);
    QFETCH(QStringList, rooms);
    const QDate firstOfMonth(today().year(), today().month(), 1);
    // OLD falls one day before the default from-date and A_1 falls exactly on it. That shows the
    // lower bound is inclusive.
    addRecord(QStringLiteral("OLD"), kWater, {{QStringLiteral("F_editDate"), firstOfMonth.addDays(-1)}});
    addRecord(QStringLiteral("A_1"), kWater, {{QStringLiteral("F_editDate"), firstOfMonth}});
    addRecord(QStringLiteral("AB1"), kWater, {{QStringLiteral("F_memo1"), QStringLiteral("50% off")}});
    addRecord(QStringLiteral("M1"), kWater, {{QStringLiteral("F_XQname"), kMoon},
                                              {QStringLiteral("F_memo1"), QStringLiteral("500 off")}});
    m_session = std::make_unique<EstateSession>(QStringList{kSunny}, restricted);
    Window w;
    if (untickFrom)
        w.window.findChild<TickDateEdit *>(QStringLiteral("dtpFromDate"))->setTicked(false);
    if (field >= 0) {
        w.window.filterBar()->fieldSelector()->setCurrentIndex(field);
        w.window.filterBar()->textBox()->setText(text);
    }
    QCOMPARE(w.rooms(), rooms);
}

void TestPayableFeeWindow::gridEditingKeepsUsageAndAmountInStep()
{
    m_session = std::make_unique<EstateSession>();
    const int id = addRecord(QStringLiteral("101"));
    Window w;
    // Cells stay read-only until batch editing starts.
    QVERIFY(!(w.cell(QStringLiteral("101"), QStringLiteral("F_Eamount")).flags() & Qt::ItemIsEditable));
    QVERIFY(w.action(QStringLiteral("actGridEdit"))->isEnabled());
    w.window.findChild<QPushButton *>(QStringLiteral("btnactGridEdit"))->click();

    GridView *grid = w.window.grid();
    grid->setFocus();
    grid->setCurrentIndex(w.cell(QStringLiteral("101"), QStringLiteral("F_Eamount")));
    // The key press opens the cell editor with 1 and the following keys append 30. The end reading
    // becomes 130, which gives an amount of 130 - 100 = 30 and a total of 30 × 2 = 60.
    QTest::keyClick(grid, Qt::Key_1);
    QWidget *editor = grid->indexWidget(grid->currentIndex());
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("30"));
    // The value still being typed is taken by the save.
    w.action(QStringLiteral("actSaveEdit"))->trigger();
    QCOMPARE(stored(id, QStringLiteral("F_Eamount")), 130.0);
    QCOMPARE(stored(id, QStringLiteral("F_amount")), 30.0);
    QCOMPARE(stored(id, QStringLiteral("F_totalPrice")), 60.0);
    QCOMPARE(grid->value(0, QStringLiteral("F_amount")).toDouble(), 30.0);
    QCOMPARE(grid->value(0, QStringLiteral("F_totalPrice")).toDouble(), 60.0);
    QVERIFY(!w.window.batchEditing()->isEditing());
    QVERIFY(!w.window.batch().hasChanges());

    // Typed again: the row shows the rules' values before it is saved.
    w.action(QStringLiteral("actGridEdit"))->trigger();
    // With a price of 3, the grid recomputes the total to 30 × 3 = 90 at once, while the stored
    // total stays 60 until a save.
    QVERIFY(grid->model()->setData(w.cell(QStringLiteral("101"), QStringLiteral("F_price")), 3.0));
    QCOMPARE(grid->value(0, QStringLiteral("F_totalPrice")).toDouble(), 90.0);
    QCOMPARE(stored(id, QStringLiteral("F_totalPrice")), 60.0);
}

void TestPayableFeeWindow::gridCellsKeepEveryDecimalAndTakeDays_data()
{
    QTest::addColumn<QVariantMap>("record");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");      // empty: the cell is opened with F2 and left with Tab
    QTest::addColumn<QVariantMap>("saved");
    const QVariantMap unevenPrice{{QStringLiteral("F_amount"), 10.0},
                                  {QStringLiteral("F_price"), 2.345678},
                                  {QStringLiteral("F_totalPrice"), 23.46}};
    // Opening and leaving the price cell keeps the stored total of 23.46 rather than recomputing
    // it to 10 × 2.345678.
    QTest::newRow("price passed through") << unevenPrice << "F_price" << "" << unevenPrice;
    // 10.345678 × 2 is 20.691356, but the stored 20.69 is kept when the cell is only passed
    // through.
    const QVariantMap unevenReading{{QStringLiteral("F_Eamount"), 110.345678},
                                    {QStringLiteral("F_amount"), 10.345678},
                                    {QStringLiteral("F_totalPrice"), 20.69}};
    QTest::newRow("reading passed through") << unevenReading << "F_Eamount" << "" << unevenReading;
    // A start reading of 0.125 against the default end of 100 gives an amount of 99.875 and a
    // total of 99.875 × 2 = 199.75, with no rounding to two places.
    QTest::newRow("third decimal of a reading")
        << QVariantMap() << "F_Bamount" << "0.125"
        << QVariantMap{{QStringLiteral("F_Bamount"), 0.125},
                       {QStringLiteral("F_amount"), 99.875},
                       {QStringLiteral("F_totalPrice"), 199.75}};
    // 4 × 2.3456 gives 9.3824, kept to four decimals.
    QTest::newRow("fourth decimal of a price")
        << QVariantMap{{QStringLiteral("F_amount"), 4.0}} << "F_price" << "2.3456"
        << QVariantMap{{QStringLiteral("F_price"), 2.3456}, {QStringLiteral("F_totalPrice"), 9.3824}};
    // A date typed as digits or with slashes is stored as the same day.
    QTest::newRow("edit date typed as digits")
        << QVariantMap() << "F_editDate" << "20240105" << QVariantMap{{QStringLiteral("F_editDate"), QDate(2024, 1, 5)}};
    QTest::newRow("edit date typed with slashes")
        << QVariantMap() << "F_editDate" << "2024/1/5" << QVariantMap{{QStringLiteral("F_editDate"), QDate(2024, 1, 5)}};
}

// Typed into the grid and saved: a cell passed through keeps its stored value
// and the amount due its own, typed decimals are kept, and a date is a day.
void TestPayableFeeWindow::gridCellsKeepEveryDecimalAndTakeDays()
{
    QFETCH(QVariantMap, record);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QVariantMap, saved);
    m_session = std::make_unique<EstateSession>();
    const int id = addRecord(QStringLiteral("101"), kWater, record);
    Window w;
    w.action(QStringLiteral("actGridEdit"))->trigger();
    GridView *grid = w.window.grid();
    grid->setFocus();
    grid->setCurrentIndex(w.cell(QStringLiteral("101"), field));
    // The first character goes to the grid so that it opens the editor; digit key codes equal
    // their character codes. The rest is typed into the editor, and Tab commits it before the
    // save.
    QTest::keyClick(grid, typed.isEmpty() ? Qt::Key_F2 : Qt::Key(typed.at(0).unicode()));
    QWidget *editor = grid->indexWidget(grid->currentIndex());
    QVERIFY(editor);
    QTest::keyClicks(editor, typed.mid(1));
    QTest::keyClick(editor, Qt::Key_Tab);
    w.action(QStringLiteral("actSaveEdit"))->trigger();
    QVERIFY(!w.window.batchEditing()->isEditing());

    for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
        const QVariant now = value(QStringLiteral("T_wyFYrec"), id, it.key());
        // Dates are compared as ISO text through dateText. Numbers must match exactly, so any
        // rounding fails the check.
        if (it.value().typeId() == QMetaType::QDate)
            QCOMPARE(dateText(now), it.value().toDate().toString(Qt::ISODate));
        else
            QVERIFY2(now.toDouble() == it.value().toDouble(), qPrintable(it.key() + QLatin1Char(' ') + now.toString()));
    }
}

void TestPayableFeeWindow::batchEditingHidesTheToolbarAndTintsTheKeys()
{
    m_session = std::make_unique<EstateSession>();
    addRecord(QStringLiteral("101"));
    ScriptedMessages messages;
    Window w;
    w.action(QStringLiteral("actGridEdit"))->trigger();
    // While a batch is open, the toolbar is hidden and the record buttons and other batch actions
    // are disabled. Only save and cancel stay available.
    QVERIFY(!w.window.toolBar()->isVisible());
    for (const char *name : {"tbNew", "tbEdit", "tbDel"})
        QVERIFY2(!w.tool(name)->isEnabled(), name);
    for (const QString &name : {QStringLiteral("actAddLedger"), QStringLiteral("actEditDates"),
                                QStringLiteral("actGridEdit")})
        QVERIFY2(!w.action(name)->isEnabled(), qPrintable(name));
    QVERIFY(w.action(QStringLiteral("actSaveEdit"))->isEnabled());
    QVERIFY(w.action(QStringLiteral("actCancelEdit"))->isEnabled());
    // Delete by its key does nothing while editing.
    QTest::keyClick(&w.window, Qt::Key_Delete);
    QCOMPARE(messages.count(), 0);
    // Nothing re-reads the list over typed values: the filters and the
    // item list wait, and a refresh keeps the batch.
    QVERIFY(w.window.usageGrid()->model()->setData(w.cell(QStringLiteral("101"), QStringLiteral("F_memo1")),
                                                   QStringLiteral("typed")));
    QVERIFY(!w.window.filterBar()->isEnabled());
    QVERIFY(!w.window.findChild<QTableWidget *>(QStringLiteral("vleList"))->isEnabled());
    w.window.RefreshList();
    QCOMPARE(w.window.grid()->value(0, QStringLiteral("F_memo1")).toString(), QStringLiteral("typed"));
    QVERIFY(w.window.batch().hasChanges());

    for (GridView *grid : {w.window.usageGrid(), w.window.quantityGrid()}) {
        auto *cells = qobject_cast<GridCellDelegate *>(grid->itemDelegate());
        QVERIFY(cells);
        // In both grids the key columns are read-only and drawn in the tint, while the memo stays
        // editable.
        for (const char *key : {"F_XQname", "F_LDcode", "F_FZcode", "F_fromDate", "F_toDate", "F_SFdate"}) {
            const QModelIndex i = grid->model()->index(0, grid->columnOfField(QString::fromLatin1(key)));
            QVERIFY2(!(i.flags() & Qt::ItemIsEditable), key);
            QCOMPARE(cells->styled(i).backgroundBrush.color(), GridCellDelegate::tint());
        }
        const QModelIndex memo = grid->model()->index(0, grid->columnOfField(QStringLiteral("F_memo1")));
        QVERIFY(memo.flags() & Qt::ItemIsEditable);
    }

    // Cancelling restores the toolbar and buttons and removes the tint.
    w.action(QStringLiteral("actCancelEdit"))->trigger();
    QVERIFY(w.window.toolBar()->isVisible());
    QVERIFY(w.tool("tbNew")->isEnabled());
    auto *cells = qobject_cast<GridCellDelegate *>(w.window.usageGrid()->itemDelegate());
    const QModelIndex area = w.window.usageGrid()->model()->index(0, 0);
    QVERIFY(cells->styled(area).backgroundBrush.color() != GridCellDelegate::tint());
}

void TestPayableFeeWindow::cancelledBatchLeavesNoTrace()
{
    m_session = std::make_unique<EstateSession>();
    for (const char *room : {"101", "102", "103"})
        addHouse(kSunny, QStringLiteral("1"), QString::fromLatin1(room));
    // An existing record in room 100 must survive a cancelled generation unchanged.
    const int before = addRecord(QStringLiteral("100"));
    Window w;
    w.billArea(kSunny);
    // The generation adds one row per house of the area to the existing one, giving four rows.
    QCOMPARE(w.rooms(), (QStringList{"100", "101", "102", "103"}));
    QVERIFY(w.window.batchEditing()->isEditing());
    // After a generation the grid stays read-only until saved or cancelled.
    QVERIFY(!(w.cell(QStringLiteral("101"), QStringLiteral("F_Eamount")).flags() & Qt::ItemIsEditable));
    QVERIFY(!w.window.toolBar()->isVisible());

    w.action(QStringLiteral("actCancelEdit"))->trigger();
    // Cancelling drops every generated row and leaves only the stored record, also in the count
    // panel.
    QCOMPARE(w.rooms(), QStringList{"100"});
    QCOMPARE(rowCount(QStringLiteral("select count(*) from T_wyFYrec")), 1);
    QCOMPARE(stored(before, QStringLiteral("F_Eamount")), 100.0);
    QVERIFY(!w.window.batch().hasChanges());
    QCOMPARE(w.window.statusPanels()->panelText(3), QStringLiteral("记录数：1"));
}

void TestPayableFeeWindow::refusedRowLeavesTheWholeBatchPending()
{
    m_session = std::make_unique<EstateSession>();
    QSqlDatabase db = QSqlDatabase::database();
    // The 520 houses are inserted in one transaction; their codes run from R001 to R520, padded to
    // three digits.
    QVERIFY(db.transaction());
    for (int i = 1; i <= 520; ++i)
        addHouse(kSunny, QStringLiteral("1"), QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')));
    QVERIFY(db.commit());
    // Only the insert of R500 is refused. Because no row at all is stored after the failed save,
    // the batch is written in one piece.
    sharedfeefixture::refuseInsertOfRoom(fees::PayableFees::kTable, QStringLiteral("R500"));
    ScriptedMessages messages;
    Window w;
    w.billArea(kSunny);
    QCOMPARE(w.window.grid()->rowCount(), 520);

    w.action(QStringLiteral("actSaveEdit"))->trigger();
    // The failed save reports an error, and the batch stays open with all 520 rows still pending,
    // so it can be saved again.
    QCOMPARE(messages.last().text, QStringLiteral("保存失败，请检测数据库连接！"));
    QCOMPARE(messages.last().kind, int(MessError));
    QCOMPARE(rowCount(QStringLiteral("select count(*) from T_wyFYrec")), 0);
    QVERIFY(w.window.batchEditing()->isEditing());
    QVERIFY(w.action(QStringLiteral("actSaveEdit"))->isEnabled());
    QVERIFY(w.window.batch().hasChanges());
    QCOMPARE(w.window.grid()->rowCount(), 520);

    // The batch kept every row: written whole once the database takes it.
    sharedfeefixture::dropRefusal(fees::PayableFees::kTable);
    w.action(QStringLiteral("actSaveEdit"))->trigger();
    QCOMPARE(rowCount(QStringLiteral("select count(*) from T_wyFYrec")), 520);
    QVERIFY(!w.window.batchEditing()->isEditing());
}

void TestPayableFeeWindow::paidRowRefusesEditDeleteAndTyping()
{
    m_session = std::make_unique<EstateSession>();
    // F_JFflag 1 marks the record as paid.
    const int paid = addRecord(QStringLiteral("101"), kWater,
                               {{QStringLiteral("F_JFflag"), 1}, {QStringLiteral("F_JFcode"), QStringLiteral("20240101001")}});
    addRecord(QStringLiteral("102"));
    ScriptedMessages messages;
    Window w;
    w.select(QStringLiteral("101"));
    w.tool("tbEdit")->click();
    // Edit and delete on a paid row are refused with an information message, and both records
    // remain.
    QCOMPARE(messages.last().text, fees::PayableFees::paidEditRefusal());
    QCOMPARE(messages.last().kind, int(MessInformation));
    messages.clear();
    w.tool("tbDel")->click();
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, fees::PayableFees::paidDeleteRefusal());
    QCOMPARE(messages.last().kind, int(MessInformation));
    QCOMPARE(rowCount(QStringLiteral("select count(*) from T_wyFYrec")), 2);

    w.action(QStringLiteral("actGridEdit"))->trigger();
    GridView *grid = w.window.grid();
    const QModelIndex paidReading = w.cell(QStringLiteral("101"), QStringLiteral("F_Eamount"));
    // In the grid the paid row's reading can neither be edited nor set through the model, while
    // the unpaid row accepts 150. Only that one row is saved with 150.
    QVERIFY(!(paidReading.flags() & Qt::ItemIsEditable));
    QVERIFY(!grid->model()->setData(paidReading, 150.0));
    QVERIFY(grid->model()->setData(w.cell(QStringLiteral("102"), QStringLiteral("F_Eamount")), 150.0));
    w.action(QStringLiteral("actSaveEdit"))->trigger();
    QCOMPARE(stored(paid, QStringLiteral("F_Eamount")), 100.0);
    QCOMPARE(rowCount(QStringLiteral("select count(*) from T_wyFYrec where F_Eamount = 150")), 1);
}

void TestPayableFeeWindow::closingWithPendingChangesAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("staysOpen");
    // Yes keeps the window open, so the changes can be saved; close returns false. No closes the
    // window and drops the pending changes.
    QTest::newRow("yes keeps the window to save") << int(AnswerYes) << true;
    QTest::newRow("no closes and drops the changes") << int(AnswerNo) << false;
}

void TestPayableFeeWindow::closingWithPendingChangesAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, staysOpen);
    m_session = std::make_unique<EstateSession>();
    const int id = addRecord(QStringLiteral("101"));
    ScriptedMessages messages;
    messages.answerNext(answer);
    Window w;
    w.action(QStringLiteral("actGridEdit"))->trigger();
    QVERIFY(w.window.grid()->model()->setData(w.cell(QStringLiteral("101"), QStringLiteral("F_Eamount")), 120.0));
    QCOMPARE(w.window.close(), !staysOpen);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QStringLiteral("当前交费已经更改，保存当前更改吗？"));
    QCOMPARE(messages.last().kind, int(MessQuestion));
    QCOMPARE(w.window.isVisible(), staysOpen);
    QCOMPARE(w.window.batch().hasChanges(), staysOpen);
    // Whichever answer is given, closing saves nothing.
    QCOMPARE(stored(id, QStringLiteral("F_Eamount")), 100.0);
    if (staysOpen) {
        w.action(QStringLiteral("actSaveEdit"))->trigger();
        QCOMPARE(stored(id, QStringLiteral("F_Eamount")), 120.0);
        // Nothing pending: closing asks nothing.
        QVERIFY(w.window.close());
        QCOMPARE(messages.count(), 1);
    }
}

void TestPayableFeeWindow::deleteAsksWithTheDeadline_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("cancel keeps the record") << int(AnswerNo) << QStringList{"101", "102"};
    QTest::newRow("OK deletes it") << int(AnswerYes) << QStringList{"102"};
}

void TestPayableFeeWindow::deleteAsksWithTheDeadline()
{
    QFETCH(int, answer);
    QFETCH(QStringList, left);
    m_session = std::make_unique<EstateSession>();
    addRecord(QStringLiteral("101"));
    // Room 102 has a different deadline, so the prompt can only show 2030-01-20 if it is taken
    // from the selected row 101.
    addRecord(QStringLiteral("102"), kWater, {{QStringLiteral("F_SFdate"), QDate(2030, 2, 20)}});
    ScriptedMessages messages;
    messages.answerNext(answer);
    Window w;
    w.select(QStringLiteral("101"));
    w.tool("tbDel")->click();
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QStringLiteral("真的要删除当前日期为 \"2030-01-20\" 物业费用记录吗？"));
    QCOMPARE(messages.last().caption, QStringLiteral("系统提示"));
    // Answering No cancels the prompt and keeps both records; Yes deletes the selected one.
    QVERIFY(messages.last().buttons == MessageRequest::Buttons::OkCancel);
    QCOMPARE(w.rooms(), left);
    QCOMPARE(rowCount(QStringLiteral("select count(*) from T_wyFYrec")), int(left.size()));
}

void TestPayableFeeWindow::toolbarOpensTheEditWindowOfThePage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("caption");
    // The usage page opens TfrmWYFYscEdit and the area page opens TfrmWYFYscEdit1, matched by
    // object name. The title ends with the mode.
    QTest::newRow("new by usage") << kUsage << "tbNew" << "TfrmWYFYscEdit" << "新增";
    QTest::newRow("change by usage") << kUsage << "tbEdit" << "TfrmWYFYscEdit" << "修改";
    QTest::newRow("new by area") << kArea << "tbNew" << "TfrmWYFYscEdit1" << "新增";
    QTest::newRow("change by area") << kArea << "tbEdit" << "TfrmWYFYscEdit1" << "修改";
}

void TestPayableFeeWindow::toolbarOpensTheEditWindowOfThePage()
{
    QFETCH(QString, kind);
    QFETCH(QString, button);
    QFETCH(QString, editor);
    QFETCH(QString, caption);
    m_session = std::make_unique<EstateSession>();
    addRecord(QStringLiteral("101"));
    // One record for each page, so tbEdit finds a current row whichever kind is chosen.
    addRecord(QStringLiteral("201"), kService);
    ScriptedMessages messages;
    Window w;
    w.chooseKind(kind);
    QString title;
    bool opened = false;
    whenOpens(editor, &opened, [&title](QDialog *dialog) { title = dialog->windowTitle(); });
    w.tool(qPrintable(button))->click();
    QVERIFY(opened);
    QVERIFY2(title.endsWith(caption), qPrintable(title));
    QCOMPARE(messages.count(), 0);
}

void TestPayableFeeWindow::dateDialogRedatesTheUnpaidRowsIntoTheBatch()
{
    m_session = std::make_unique<EstateSession>();
    ScriptedMessages messages;
    {
        Window empty;
        bool opened = false;
        whenOpens(QStringLiteral("TDLGggDateEdit"), &opened, [](QDialog *) {});
        empty.action(QStringLiteral("actEditDates"))->trigger();
        QVERIFY(!opened);
        QCOMPARE(messages.last().text, QStringLiteral("没有交费记录需要修改！"));
        QCOMPARE(messages.last().kind, int(MessInformation));
    }
    const int paid = addRecord(QStringLiteral("101"), kWater, {{QStringLiteral("F_JFflag"), 1}});
    const int unpaid = addRecord(QStringLiteral("102"));
    Window w;
    bool opened = false;
    // With CheckBox1 ticked and the dialog accepted, the unpaid row's deadline becomes a month
    // from today, while the paid row keeps 2030-01-20.
    whenOpens(QStringLiteral("TDLGggDateEdit"), &opened, [](QDialog *dialog) {
        dialog->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(true);
        dialog->accept();
    });
    w.action(QStringLiteral("actEditDates"))->trigger();
    QVERIFY(opened);
    const QDate deadline = today().addMonths(1);
    GridView *grid = w.window.grid();
    const auto deadlineOf = [grid](const QString &room) {
        return grid->value(grid->findRow(QStringLiteral("F_FZcode"), room), QStringLiteral("F_SFdate")).toDate();
    };
    QCOMPARE(deadlineOf(QStringLiteral("102")), deadline);
    QCOMPARE(deadlineOf(QStringLiteral("101")), QDate(2030, 1, 20));
    // The redated rows wait in the batch with typing blocked, and the database still holds the old
    // deadline until the save.
    QVERIFY(w.window.batchEditing()->isEditing());
    QVERIFY(!w.window.batchEditing()->typingAllowed());
    QCOMPARE(value(QStringLiteral("T_wyFYrec"), unpaid, QStringLiteral("F_SFdate")).toDate(), QDate(2030, 1, 20));

    w.action(QStringLiteral("actSaveEdit"))->trigger();
    QCOMPARE(value(QStringLiteral("T_wyFYrec"), unpaid, QStringLiteral("F_SFdate")).toDate(), deadline);
    QCOMPARE(value(QStringLiteral("T_wyFYrec"), paid, QStringLiteral("F_SFdate")).toDate(), QDate(2030, 1, 20));
}

void TestPayableFeeWindow::ledgerDialogCancelledChangesNothing()
{
    m_session = std::make_unique<EstateSession>();
    addHouse(kSunny, QStringLiteral("1"), QStringLiteral("101"));
    Window w;
    bool opened = false;
    // whenOpens rejects the ledger dialog because the work leaves it open. Cancelling this way
    // starts no batch and adds no rows.
    whenOpens(QStringLiteral("TDLGwyfySCedit"), &opened, [](QDialog *) {});
    w.window.findChild<QPushButton *>(QStringLiteral("btnactAddLedger"))->click();
    QVERIFY(opened);
    QVERIFY(!w.window.batchEditing()->isEditing());
    QCOMPARE(w.window.grid()->rowCount(), 0);
}

void TestPayableFeeWindow::printMenuFollowsThePage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("layout");
    // The list layout is the same on both pages, while the table layout depends on the page.
    QTest::newRow("list by usage") << kUsage << "tbPrintItem1" << "frWYFYscgl";
    QTest::newRow("table by usage") << kUsage << "tbPrintItem2" << "frWYFYscgl1";
    QTest::newRow("list by area") << kArea << "tbPrintItem1" << "frWYFYscgl";
    QTest::newRow("table by area") << kArea << "tbPrintItem2" << "frWYFYscgl2";
}

void TestPayableFeeWindow::printMenuFollowsThePage()
{
    QFETCH(QString, kind);
    QFETCH(QString, entry);
    QFETCH(QString, layout);
    m_session = std::make_unique<EstateSession>();
    addRecord(QStringLiteral("101"));
    addRecord(QStringLiteral("201"), kService);
    QStringList printed;
    QString memoDate;
    ReportActions recorder;
    // Records the layout name and master row count instead of previewing, together with the
    // MemoDate text.
    recorder.preview = [&](const QString &name, const ReportData &data, QWidget *) {
        printed << QStringLiteral("%1:%2").arg(name).arg(data.master->rowCount());
        memoDate = data.objectTexts.value(QStringLiteral("MemoDate"));
    };
    // replace installs the recorder and returns the hooks it replaced, which are put back at the
    // end.
    const ReportActions previous = ReportActions::replace(recorder);
    {
        Window w;
        w.chooseKind(kind);
        w.action(entry)->trigger();
        QCOMPARE(printed, QStringList{layout + QStringLiteral(":1")});
        // The date caption covers the first of this month through today, the window's default
        // range.
        QCOMPARE(memoDate, TdmData::DateRangeCaption(QDate(today().year(), today().month(), 1), true, today(), true));
        // Nothing to print for a kind without records.
        w.chooseKind(QStringLiteral("按住户"));
        w.action(entry)->trigger();
        QCOMPARE(printed.size(), 1);
    }
    ReportActions::replace(previous);
}

void TestPayableFeeWindow::sortedGridTypesIntoTheRowShown()
{
    m_session = std::make_unique<EstateSession>();
    const int first = addRecord(QStringLiteral("101"), kWater, {{QStringLiteral("F_memo1"), QStringLiteral("b")}});
    const int second = addRecord(QStringLiteral("102"), kWater, {{QStringLiteral("F_memo1"), QStringLiteral("a")}});
    Window w;
    GridView *grid = w.window.grid();
    QHeaderView *titles = grid->horizontalHeader();
    // Memo columns do not sort.
    titles->sectionClicked(grid->columnOfField(QStringLiteral("F_memo1")));
    QCOMPARE(w.rooms(), (QStringList{"101", "102"}));
    // Two clicks on the room column give descending order, 102 before 101.
    titles->sectionClicked(grid->columnOfField(QStringLiteral("F_FZcode")));
    titles->sectionClicked(grid->columnOfField(QStringLiteral("F_FZcode")));
    QCOMPARE(w.rooms(), (QStringList{"102", "101"}));

    w.action(QStringLiteral("actGridEdit"))->trigger();
    // Row 0 now shows room 102. An end reading of 110 gives an amount of 10 and a total of 20, and
    // the save writes that total only to that record, leaving 101 at 0.
    QVERIFY(grid->model()->setData(grid->model()->index(0, grid->columnOfField(QStringLiteral("F_Eamount"))), 110.0));
    QCOMPARE(grid->value(0, QStringLiteral("F_totalPrice")).toDouble(), 20.0);
    w.action(QStringLiteral("actSaveEdit"))->trigger();
    QCOMPARE(stored(second, QStringLiteral("F_totalPrice")), 20.0);
    QCOMPARE(stored(first, QStringLiteral("F_totalPrice")), 0.0);
}

// Because the Q_OBJECT class is declared in this .cpp, the moc output included after this line is
// required.
VEL_DB_TEST_MAIN(TestPayableFeeWindow)
#include "tst_tfrmwyfyscgl.moc"
