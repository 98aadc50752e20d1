/*
 * Drives the shared-fee management window and the fee-item window through their buttons, grids and
 * modal editors, then checks what reached the database. init builds a database and an estate
 * session per test, with power and water items and meter GT01 over three houses; addRecord inserts
 * a record and its shares directly for tests that start from stored data. ScriptedMessages records
 * the message boxes a test triggers so their text and kind can be compared. whenModal queues the
 * work to do inside a modal editor before the click that opens it, since that click does not
 * return until the dialog closes.
 */
#include "../estate/estatesession.h"
#include "app/datamodule.h"
#include "app/grid/gridview.h"
#include "app/recordmanager/detailgrid.h"
#include "app/recordmanager/numberedit.h"
#include "app/recordmanager/valuelistpanel.h"
#include "app/rules/pendingbatch.h"
#include "dbtestmain.h"
#include "fees/feeitems/tfrmfyinfogl.h"
#include "fees/rules/sharedfees.h"
#include "fees/sharedmeters/pendinglistpanel.h"
#include "fees/sharedmeters/tfrmgtfyscedit.h"
#include "fees/sharedmeters/tfrmgtfyscgl.h"
#include "scriptedmessages.h"
#include "sharedfeefixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <cmath>

using namespace sharedfeefixture;

namespace {

// Runs work on the modal window once it shows, then closes it if still open.
void whenModal(const std::function<void(QDialog *)> &work)
{
    // A zero-delay timer runs once the event loop spins, which first happens inside the modal
    // dialog's own loop, so whenModal must be called before the click that opens the dialog.
    QTimer::singleShot(0, [work] {
        auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // A failed QVERIFY here only returns from the lambda; the test fails while the dialog may
        // still be open.
        QVERIFY(modal);
        work(modal);
        // Closes the dialog if the work left it open, so the click that opened it can return.
        if (modal->isVisible())
            modal->reject();
    });
}

void click(QWidget *window, const char *name)
{
    // Finds the button by object name; a missing name fails the test and leaves click without
    // clicking.
    auto *button = window->findChild<QAbstractButton *>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    button->click();
}

// Values of one field for every grid row, as text, in the grid's row order.
QStringList column(const GridView *grid, const QString &field)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->value(r, field).toString();
    return out;
}

QString footer(const GridView *grid, const QString &field)
{
    // The footer text under the column showing that field, such as a total.
    return grid->footerText(grid->columnOfField(field));
}

}  // namespace

// The shared-fee window: records of the fee item chosen on the left, the
// equal split of a meter's usage and cost over its households, records with
// a paid share left as they are, and the fee item's name followed.
class TestSharedFeeWindows : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aMeterReadIsSplitEquallyAndSaved();
    void aPaidShareKeepsTheRecord();
    void aRenamedFeeItemTakesItsMeterAndRecords();
    void sharesTypedInTheGridKeepEveryDecimal();
    void itemListHoldsTheItemsOfHisAreas();

private:
    struct Window {
        // Declared before window so the data module exists while the window is built and outlives
        // it on destruction.
        TdmData data;
        TfrmGTFYscgl window;
        Window()
        {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        // The grid of shares below the record list, showing the current record's shares.
        GridView *shares() const { return window.detailGrid()->grid(); }
    };
    // A stored record of the water item for meter GT01 with its three shares,
    // the first costing 33.34 and the others shareCost; their ids.
    QList<int> addRecord(double shareCost = 33.33);
    // The same, its second share paid.
    void addRecordWithAPaidShare();

    std::unique_ptr<TestDatabase> m_db;
    // Reset before m_db in cleanup so the session is gone before its database.
    std::unique_ptr<EstateSession> m_session;
    QList<int> m_houses;
};

void TestSharedFeeWindows::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    m_session = std::make_unique<EstateSession>();
    addItem(kPower, 0.5);
    // Power at 0.5 and water at 0.8; the window's item list offers both.
    addItem(kWater, 0.8);
    m_houses = {addHouse(QStringLiteral("1"), QStringLiteral("101")), addHouse(QStringLiteral("1"), QStringLiteral("102")),
                addHouse(QStringLiteral("2"), QStringLiteral("101"))};
    addMeter(QStringLiteral("GT01"), QStringLiteral("一号楼水表"), kWater, 1000, m_houses);
}

void TestSharedFeeWindows::cleanup()
{
    m_session.reset();
    m_db.reset();
}

QList<int> TestSharedFeeWindows::addRecord(double shareCost)
{
    const QDate today = QDate::currentDate();
    // Written directly, not through SharedFees::save, so the record exists before any window
    // opens.
    insertRow(fees::SharedFees::kTable, {{QStringLiteral("F_GTid"), QStringLiteral("00000001")},
                                        {QStringLiteral("F_GTcode"), QStringLiteral("GT01")},
                                        {QStringLiteral("F_GTname"), QStringLiteral("一号楼水表")},
                                        {QStringLiteral("F_GTtype"), kWater},
                                        {QStringLiteral("F_GThs"), 3},
                                        {QStringLiteral("F_amount"), 125.0},
                                        {QStringLiteral("F_totalPrice"), 100.0},
                                        {QStringLiteral("F_SFtype"), kUsage},
                                        {QStringLiteral("F_SFname"), kWater},
                                        {QStringLiteral("F_editDate"), today}});
    QList<int> shares;
    for (int i = 0; i < 3; ++i)
        shares << insertRow(fees::PayableFees::kTable,
                            {{QStringLiteral("F_mainID"), m_houses.at(i)},
                             {QStringLiteral("F_FZcode"), i == 1 ? QStringLiteral("102") : QStringLiteral("101")},
                             {QStringLiteral("F_SFtype"), kUsage},
                             {QStringLiteral("F_SFname"), kWater},
                             {QStringLiteral("F_amount"), i == 0 ? 41.68 : 41.66},
                             {QStringLiteral("F_totalPrice"), i == 0 ? 33.34 : shareCost},
                             {QStringLiteral("F_GTflag"), 1},
                             {QStringLiteral("F_GTid"), QStringLiteral("00000001")},
                             {QStringLiteral("F_editDate"), today}});
    return shares;
}

void TestSharedFeeWindows::addRecordWithAPaidShare()
{
    // Pays the share of room 102, the second one inserted.
    payAtTheCashier(addRecord().at(1));
}

void TestSharedFeeWindows::aMeterReadIsSplitEquallyAndSaved()
{
    // Any message box shown is recorded here; the test expects none.
    ScriptedMessages messages;
    Window w;
    // Choosing the water item sets the window title and filters the record list to water records.
    QVERIFY(w.window.feeItems()->selectValue(kWater));
    QCOMPARE(w.window.windowTitle(), QStringLiteral("应交物业费用管理-->水费"));

    QString title, serial, footerAfterTyping, footerAfterReading;
    QStringList typedShares;
    whenModal([&](QDialog *modal) {
        auto *editor = qobject_cast<TfrmGTFYscEdit *>(modal);
        QVERIFY(editor);
        title = editor->windowTitle();
        serial = editor->findChild<QLineEdit *>(QStringLiteral("edtGTid"))->text();
        // The meter chooser: the first meter with all its households.
        whenModal([](QDialog *chooser) {
            QCOMPARE(chooser->objectName(), QStringLiteral("TDLGgtbXZ"));
            click(chooser, "btnOK");
        });
        click(editor, "btnEdit");
        GridView *grid = editor->shareList()->grid();
        // The chooser's OK takes GT01 with all three households, in the order init added them.
        QCOMPARE(column(grid, QStringLiteral("F_FZcode")), (QStringList{"101", "102", "101"}));
        QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("edtName"))->text(), QStringLiteral("一号楼水表"));
        // The start reading comes from GT01, saved with reading 1000.
        QCOMPARE(editor->findChild<NumberEdit *>(QStringLiteral("rceBamount"))->value(), 1000.0);

        // A cost typed: split at once, the odd cent to the first household.
        editor->findChild<NumberEdit *>(QStringLiteral("ceTotalPrice"))->setValue(100);
        typedShares = column(grid, QStringLiteral("F_totalPrice"));
        footerAfterTyping = footer(grid, QStringLiteral("F_totalPrice"));
        // A reading: usage 125 at 0.80 costs 100.00 again, split the same way.
        editor->findChild<NumberEdit *>(QStringLiteral("rceEamount"))->setValue(1125);
        footerAfterReading = footer(grid, QStringLiteral("F_amount"));
        editor->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(false);
        // Saving closes the editor; whenModal closes it only if it stayed open.
        click(editor, "Button1");
    });
    click(&w.window, "tbNew");
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(title, QStringLiteral("公表用户分摊记录 - 新增"));
    // The editor proposes the first serial because no record is stored yet.
    QCOMPARE(serial, QStringLiteral("00000001"));
    QCOMPARE(typedShares, (QStringList{"33.34", "33.33", "33.33"}));
    QVERIFY2(footerAfterTyping.contains(QStringLiteral("100.00")), qPrintable(footerAfterTyping));
    QVERIFY2(footerAfterReading.contains(QStringLiteral("125")), qPrintable(footerAfterReading));

    // Stored: the record and three shares adding up to it.
    QCOMPARE(text(QStringLiteral("select F_GTid || ':' || F_GTcode || ':' || F_GThs from T_wyGTrec")),
             QStringLiteral("00000001:GT01:3"));
    QCOMPARE(text(QStringLiteral("select count(*) from T_wyFYrec where F_GTid = '00000001' and F_GTflag = 1")),
             QStringLiteral("3"));
    QCOMPARE(std::llround(text(QStringLiteral("select sum(F_totalPrice) from T_wyFYrec")).toDouble() * 100), 10000LL);
    QCOMPARE(std::llround(text(QStringLiteral("select sum(F_amount) from T_wyFYrec")).toDouble() * 100), 12500LL);

    // The list shows it, with its shares and their total below.
    QCOMPARE(column(w.window.grid(), QStringLiteral("F_GTid")), QStringList{"00000001"});
    QCOMPARE(column(w.shares(), QStringLiteral("F_FZname")), (QStringList{"业主1-101", "业主1-102", "业主2-101"}));
    QVERIFY2(footer(w.shares(), QStringLiteral("F_totalPrice")).contains(QStringLiteral("100.00")),
             qPrintable(footer(w.shares(), QStringLiteral("F_totalPrice"))));
}

void TestSharedFeeWindows::aPaidShareKeepsTheRecord()
{
    addRecordWithAPaidShare();
    ScriptedMessages messages;
    Window w;
    QVERIFY(w.window.feeItems()->selectValue(kWater));
    QCOMPARE(column(w.window.grid(), QStringLiteral("F_GTid")), QStringList{"00000001"});

    // The delete first asks to confirm; the record has a paid share, so the refusal follows and
    // nothing is deleted.
    click(&w.window, "tbDel");
    QCOMPARE(messages.texts(), (QStringList{"真的要删除当前公表编号为GT01公摊用户记录吗？",
                                            fees::SharedFees::paidDeleteRefusal()}));
    QCOMPARE(messages.last().kind, 0);
    QCOMPARE(text(QStringLiteral("select count(*) from T_wyGTrec")), QStringLiteral("1"));
    QCOMPARE(text(QStringLiteral("select count(*) from T_wyFYrec")), QStringLiteral("3"));
    // Cleared so the next comparison holds only the editor's messages.
    messages.clear();

    bool chooserOpened = false;
    whenModal([&](QDialog *modal) {
        auto *editor = qobject_cast<TfrmGTFYscEdit *>(modal);
        QVERIFY(editor);
        // Splitting again is refused for a record with a paid share.
        click(editor, "btnSplit");
        // Should the chooser open after all, it is closed and noticed.
        QTimer::singleShot(0, [&chooserOpened] {
            if (QWidget *chooser = QApplication::activeModalWidget();
                chooser && chooser->objectName() == QStringLiteral("TDLGgtbXZ")) {
                chooserOpened = true;
                qobject_cast<QDialog *>(chooser)->reject();
            }
        });
        // Choosing the meter again is refused too, so the timer above finds no chooser open.
        click(editor, "btnEdit");
        editor->shareList()->grid()->setCurrentRow(1);
        click(editor, "btnDelete");
        // Deleting the paid share's row leaves all three rows in the editor.
        QCOMPARE(editor->shares().rowCount(), 3);
        editor->findChild<NumberEdit *>(QStringLiteral("ceTotalPrice"))->setValue(90);
        click(editor, "Button1");
        // A refused save leaves the editor open; whenModal then closes it.
        QVERIFY(editor->isVisible());
    });
    click(&w.window, "tbEdit");
    QVERIFY(!chooserOpened);
    QCOMPARE(messages.texts(), (QStringList{fees::SharedFees::paidSplitRefusal(), fees::SharedFees::paidRechooseRefusal(),
                                            fees::SharedFees::paidChangeRefusal(), fees::SharedFees::paidChangeRefusal()}));
    // Every refusal is shown with kind 0.
    for (const MessageRequest &shown : messages.shown())
        QCOMPARE(shown.kind, 0);
    // The stored record and its shares are as addRecord wrote them.
    QCOMPARE(text(QStringLiteral("select F_totalPrice from T_wyGTrec")).toDouble(), 100.0);
    QCOMPARE(sharedfeefixture::column(QStringLiteral("select F_totalPrice from T_wyFYrec order by F_ID")),
             (QStringList{"33.34", "33.33", "33.33"}));
}

void TestSharedFeeWindows::aRenamedFeeItemTakesItsMeterAndRecords()
{
    addRecordWithAPaidShare();
    {
        // The fee-item window and its message recorder live only in this block, so they are gone
        // before the shared-fee window opens.
        ScriptedMessages messages;
        TdmData data;
        TfrmFYinfoGL items;
        items.show();
        QVERIFY(QTest::qWaitForWindowExposed(&items));
        items.grid()->setCurrentRow(items.grid()->findRow(QStringLiteral("F_name"), kWater));
        whenModal([](QDialog *editor) {
            // Renames the water item, whose record has a paid share, and saves.
            editor->findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(QStringLiteral("自来水费"));
            click(editor, "Button1");
        });
        click(&items, "tbEdit");
        // The rename is not refused even though a share is paid.
        QCOMPARE(messages.texts(), QStringList());
    }
    Window w;
    // The list shows the new name in place of the water item, in this order.
    QCOMPARE(w.window.feeItems()->values(), (QStringList{QStringLiteral("自来水费"), kPower}));
    QVERIFY(w.window.feeItems()->selectValue(QStringLiteral("自来水费")));
    QCOMPARE(column(w.window.grid(), QStringLiteral("F_GTid")), QStringList{"00000001"});
    // The record's item, each share's item name and GT01's item all carry the new name.
    QCOMPARE(column(w.window.grid(), QStringLiteral("F_GTtype")), QStringList{"自来水费"});
    QCOMPARE(column(w.shares(), QStringLiteral("F_SFname")), (QStringList{"自来水费", "自来水费", "自来水费"}));
    QCOMPARE(text(QStringLiteral("select F_type from T_GTinfo where F_code = 'GT01'")), QStringLiteral("自来水费"));
}

// A share's usage typed with a third decimal keeps it; a cost passed through
// keeps all of its own.
void TestSharedFeeWindows::sharesTypedInTheGridKeepEveryDecimal()
{
    // The second and third shares are stored at 33.33333, with more decimals than a cent.
    const QList<int> shares = addRecord(33.33333);
    ScriptedMessages messages;
    Window w;
    QVERIFY(w.window.feeItems()->selectValue(kWater));
    whenModal([](QDialog *modal) {
        GridView *grid = qobject_cast<TfrmGTFYscEdit *>(modal)->shareList()->grid();
        const auto cell = [grid](int row, const char *field) {
            return grid->model()->index(row, grid->columnOfField(QString::fromLatin1(field)));
        };
        grid->setFocus();
        grid->setCurrentIndex(cell(0, "F_amount"));
        // Typing 0 opens the cell's editor with that digit; ".125" follows, giving 0.125 in row
        // 0's usage.
        QTest::keyClick(grid, Qt::Key_0);
        QWidget *usage = grid->indexWidget(cell(0, "F_amount"));
        QVERIFY(usage);
        QTest::keyClicks(usage, QStringLiteral(".125"));
        // Tab commits the edit and moves on.
        QTest::keyClick(usage, Qt::Key_Tab);

        grid->setFocus();
        grid->setCurrentIndex(cell(1, "F_totalPrice"));
        // F2 opens the cost editor of row 1 without changing it; Tab commits it as it is, and the
        // stored 33.33333 must come back unrounded.
        QTest::keyClick(grid, Qt::Key_F2);
        QWidget *cost = grid->indexWidget(cell(1, "F_totalPrice"));
        QVERIFY(cost);
        QTest::keyClick(cost, Qt::Key_Tab);
        click(modal, "Button1");
    });
    click(&w.window, "tbEdit");
    QCOMPARE(messages.texts(), QStringList());
    using estatefixture::value;
    QCOMPARE(value(fees::PayableFees::kTable, shares.at(0), QStringLiteral("F_amount")).toDouble(), 0.125);
    QCOMPARE(value(fees::PayableFees::kTable, shares.at(1), QStringLiteral("F_totalPrice")).toDouble(), 33.33333);
}

void TestSharedFeeWindows::itemListHoldsTheItemsOfHisAreas()
{
    // One item per area, named by the area followed by the water item's name.
    for (const QString &area : {kSunny, QStringLiteral("月亮小区")})
        QVERIFY(insertRow(QStringLiteral("T_FYinfo"), {{QStringLiteral("F_code"), area},
                                                       {QStringLiteral("F_name"), area + kWater},
                                                       {QStringLiteral("F_SFtype"), kUsage},
                                                       {QStringLiteral("F_XQname"), area}})
                > 0);
    m_session.reset();
    // The session is rebuilt limited to kSunny before the window opens, since the item list is
    // read when the window is built.
    m_session = std::make_unique<EstateSession>(QStringList{kSunny}, true);
    Window w;
    QStringList items = w.window.feeItems()->values();
    items.sort();
    // The two items without an area plus kSunny's own; the other area's item is left out. Both
    // lists are sorted because the order is not what is tested.
    QStringList expected{kWater, kPower, kSunny + kWater};
    expected.sort();
    QCOMPARE(items, expected);
}

VEL_DB_TEST_MAIN(TestSharedFeeWindows)
#include "tst_sharedfeewindows.moc"
