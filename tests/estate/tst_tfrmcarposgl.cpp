/*
 * Drives the parking list window TfrmCarPosGL through its value list, filter bar and toolbar, and
 * drives the modal edit windows it opens, checking both the grid and the rows stored in T_carPos.
 * Each test builds its own TestDatabase and EstateSession, seeds rows, then creates a Window,
 * which shows the list and waits until it is exposed. A modal editor is driven by whenOpens, which
 * must be armed before the toolbar click that opens it. ScriptedMessages stands in for message
 * boxes, and the tests read them back through texts(), count() and last().
 */
#include "app/datamodule.h"
#include "app/grid/gridview.h"
#include "app/recordmanager/filterbar.h"
#include "app/recordmanager/numberedit.h"
#include "dbtestmain.h"
#include "estate/rules/emptydate.h"
#include "estate/tfrmcarposedit1.h"
#include "estate/tfrmcarposgl.h"
#include "app/recordmanager/inputs/tickdateedit.h"
#include "app/recordmanager/valuelistpanel.h"
#include "estatefixture.h"
#include "estatesession.h"
#include "scriptedmessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace estatefixture;

// The parking list with its value list, creation window and sale window.
class TestParkingWindows : public QObject {
    Q_OBJECT

private slots:
    void valueListGroupsTheSpaces();
    void creationRefusesATakenNumber();
    void saleWithoutHouseholdThenSecondSaleRefused();
    void saleWithThePickedHouseholdAndContinuousAdd();
    void changeWithoutPickerKeepsTheHousehold();
    void restrictedOperatorStillSeesUnsoldSpaces();
    void amountsKeepTheirDigitsAndPlacesTheirCharacters();

private:
    // data is declared before window, so the data module is built before the list window and
    // destroyed after it.
    struct Window {
        TdmData data;
        TfrmCarPosGL window;
        Window()
        {
            window.show();
            // A failed QVERIFY here returns only from the constructor. The failure is still
            // recorded against the running test.
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        // Reads F_code row by row in display order, so comparisons check both which spaces pass
        // the filters and their order.
        QStringList codes() const
        {
            QStringList out;
            for (int r = 0; r < window.grid()->rowCount(); ++r)
                out << window.grid()->value(r, QStringLiteral("F_code")).toString();
            return out;
        }
        void select(const QString &code)
        {
            // Makes the space with that code current. Later steps read it back through
            // currentValue or act on it from the toolbar.
            window.grid()->setCurrentRow(window.grid()->findRow(QStringLiteral("F_code"), code));
        }
        // Presses a toolbar button by object name, the same way the operator's click does.
        void click(const char *name) { window.findChild<QToolButton *>(QString::fromLatin1(name))->click(); }
    };

    // Runs work on the modal window of that class once it shows; opened tells whether it did.
    static void whenOpens(const char *className, bool *opened, const std::function<void(QDialog *)> &work)
    {
        *opened = false;
        // The name is copied into a QString so the lambda can keep it after this function returns.
        const QString name = QString::fromLatin1(className);
        // A zero-delay timer fires at the next event processing, which is inside the modal loop
        // the following click starts. That is why it must be armed first. opened points at a test
        // local, which must outlive that moment.
        QTimer::singleShot(0, [name, opened, work] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // If no dialog or a different one is modal, work never runs and opened stays false.
            // Tests use this to assert that a click was refused without opening anything.
            if (!dialog || dialog->objectName() != name)
                return;
            *opened = true;
            work(dialog);
            // Rejecting a dialog the work left open ends its modal loop, so the toolbar click
            // returns and the test can go on. This happens after a continuous add or after a
            // refused save.
            if (dialog->isVisible())
                dialog->reject();
        });
    }
    template <typename T>
    static T *input(QWidget *w, const char *name)
    {
        // Returns null when no child of that type carries the name.
        return w->findChild<T *>(QString::fromLatin1(name));
    }
    static void addSpaces();
};

// Seeds four spaces: three distinct statuses, two employees, two areas, and P4 with everything
// blank. F_mainID -1 is the household id that a sale with no picked household keeps.
void TestParkingWindows::addSpaces()
{
    const auto add = [](const char *code, const char *status, const char *employee, const char *area) {
        insertRow(QStringLiteral("T_carPos"),
                  {{QStringLiteral("F_code"), QString::fromUtf8(code)},
                   {QStringLiteral("F_CQstatus"), QString::fromUtf8(status)},
                   {QStringLiteral("F_empName"), QString::fromUtf8(employee)},
                   {QStringLiteral("F_XQname"), *area ? QVariant(QString::fromUtf8(area)) : QVariant()},
                   {QStringLiteral("F_mainID"), -1},
                   {QStringLiteral("F_fromDate"), estate::EmptyDate::none()},
                   {QStringLiteral("F_toDate"), estate::EmptyDate::openEnd()}});
    };
    add("P1", "出售", "小李", "阳光小区");
    add("P2", "出租", "小王", "月亮小区");
    add("P3", "空闲", "小王", "阳光小区");
    // P4 checks how blanks are grouped and filtered: it is missing from every value list but
    // present under the first entry.
    add("P4", "", "", "");
}

// Walks the value list: its first row is the catch-all entry, choosing a value filters the grid,
// and switching the grouping kind resets it.
void TestParkingWindows::valueListGroupsTheSpaces()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    EstateSession session;
    addSpaces();
    Window w;
    ValueListPanel *values = w.window.valueList();
    QCOMPARE(values->list()->item(0, 1)->text(), QStringLiteral("全部"));
    QCOMPARE(values->values(), (QStringList{"出售", "出租", "空闲"}));
    QCOMPARE(w.codes(), (QStringList{"P1", "P2", "P3", "P4"}));
    QVERIFY(values->selectValue(QStringLiteral("出租")));
    QCOMPARE(w.codes(), QStringList{"P2"});

    // Index 1 of the kind selector groups by employee, as the values on the next line show.
    values->kindSelector()->setCurrentIndex(1);
    QCOMPARE(values->values(), (QStringList{"小李", "小王"}));
    QCOMPARE(w.codes(), (QStringList{"P1", "P2", "P3", "P4"}));
    QVERIFY(values->selectValue(QStringLiteral("小王")));
    QCOMPARE(w.codes(), (QStringList{"P2", "P3"}));
    // The filter box combines with the chosen employee.
    w.window.filterBar()->fieldSelector()->setCurrentIndex(0);
    w.window.filterBar()->textBox()->setText(QStringLiteral("3"));
    QCOMPARE(w.codes(), QStringList{"P3"});
    // Going back to the catch-all row drops the employee filter, but the text filter "3" still
    // applies, so only P3 remains.
    values->list()->setCurrentCell(0, 1);
    QCOMPARE(w.codes(), QStringList{"P3"});
}

// The creation window refuses an empty code and then a taken one, and only the third save closes
// it.
void TestParkingWindows::creationRefusesATakenNumber()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    EstateSession session;
    addSpaces();
    ScriptedMessages messages;
    Window w;
    bool opened = false;
    whenOpens("TfrmCarPosEdit", &opened, [](QDialog *editor) {
        QCOMPARE(editor->windowTitle(), QStringLiteral("车位档案 - 新增"));
        input<QPushButton>(editor, "Button1")->click();
        // Lowercase "p1" is refused as a duplicate of P1, so the code check ignores letter case.
        input<QLineEdit>(editor, "edtCode")->setText(QStringLiteral("p1"));
        input<QPushButton>(editor, "Button1")->click();
        QVERIFY(editor->isVisible());
        input<QLineEdit>(editor, "edtCode")->setText(QStringLiteral("P9"));
        input<NumberEdit>(editor, "ceYSprice")->setValue(88000.125);
        input<QPushButton>(editor, "Button1")->click();
        QVERIFY(!editor->isVisible());
    });
    w.click("tbNew");
    QVERIFY(opened);
    QCOMPARE(messages.texts(), (QStringList{"当前车位编号不能为空！", "车位编号重复，请重新输入！"}));
    // The new space is appended last in the grid and becomes the current row.
    QCOMPARE(w.codes().last(), QStringLiteral("P9"));
    QCOMPARE(w.window.currentValue(QStringLiteral("F_code")).toString(), QStringLiteral("P9"));
    QCOMPARE(w.window.currentValue(QStringLiteral("F_YSprice")).toDouble(), 88000.125);
}

// Sells P3 with no household picked, then shows that a second sale of the same space is refused
// before any window opens.
void TestParkingWindows::saleWithoutHouseholdThenSecondSaleRefused()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    EstateSession session;
    addSpaces();
    ScriptedMessages messages;
    Window w;
    w.select(QStringLiteral("P3"));
    // F_ID is read before the editor runs so the stored row can be checked afterwards, whatever
    // row is current by then.
    const int id = w.window.currentValue(QStringLiteral("F_ID")).toInt();
    bool opened = false;
    whenOpens("TfrmCarPosEdit1", &opened, [](QDialog *editor) {
        QCOMPARE(editor->windowTitle(), QStringLiteral("销售、租赁车位管理 - 新增"));
        QCOMPARE(input<QLineEdit>(editor, "edtCode")->text(), QStringLiteral("P3"));
        // P3 was seeded with EmptyDate::openEnd(), and that value loads as an unticked to-date.
        QVERIFY(!input<TickDateEdit>(editor, "dtpToDate")->isTicked());
        input<TickDateEdit>(editor, "dtpFromDate")->set(QDate(2024, 3, 1), true);
        input<QComboBox>(editor, "cbbCQstatus")->setCurrentIndex(2);
        input<QLineEdit>(editor, "edtCarCode")->setText(QStringLiteral("京A00001"));
        // Unchecking CheckBox1 turns continuous add off, so one save closes the editor.
        // saleWithThePickedHousehold shows the window staying open when it is checked.
        input<QCheckBox>(editor, "CheckBox1")->setChecked(false);
        input<QPushButton>(editor, "Button1")->click();
    });
    w.click("tbPZ");
    QVERIFY(opened);
    QCOMPARE(messages.count(), 0);
    // With no household picked, the -1 seeded by addSpaces is kept.
    QCOMPARE(value(QStringLiteral("T_carPos"), id, QStringLiteral("F_mainID")).toInt(), -1);
    QCOMPARE(value(QStringLiteral("T_carPos"), id, QStringLiteral("F_CQstatus")).toString(), QStringLiteral("出租"));
    QCOMPARE(dateText(value(QStringLiteral("T_carPos"), id, QStringLiteral("F_fromDate"))), QStringLiteral("2024-03-01"));
    // The to-date left unticked is stored as this value.
    QCOMPARE(dateText(value(QStringLiteral("T_carPos"), id, QStringLiteral("F_toDate"))), QStringLiteral("3000-08-14"));
    // After the save the same space is still current, so the next tbPZ click acts on it.
    QCOMPARE(w.window.currentValue(QStringLiteral("F_ID")).toInt(), id);

    // Re-arming resets opened to false. The empty work never runs because the refusal happens
    // before any dialog opens.
    whenOpens("TfrmCarPosEdit1", &opened, [](QDialog *) {});
    w.click("tbPZ");
    QVERIFY(!opened);
    QCOMPARE(messages.last().text, QStringLiteral("此车位已经销售或租赁！"));
    // Kind 0 is the kind this refusal shows, and the house tests expect the same kind for their
    // refusals.
    QCOMPARE(messages.last().kind, 0);
}

// Picks a household through the search dialog inside the sale window, then saves with continuous
// add on.
void TestParkingWindows::saleWithThePickedHouseholdAndContinuousAdd()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    EstateSession session;
    addSpaces();
    addArea(QStringLiteral("阳光小区"));
    const int house = addHouse(QStringLiteral("阳光小区"), QStringLiteral("5"), QStringLiteral("501"),
                               QStringLiteral("已入住"), {{QStringLiteral("F_FZname"), QStringLiteral("张三")}});
    ScriptedMessages messages;
    Window w;
    // P4 has no area and no household, so every household field shown afterwards comes from the
    // picker.
    w.select(QStringLiteral("P4"));
    const int id = w.window.currentValue(QStringLiteral("F_ID")).toInt();
    bool opened = false;
    bool picked = false;
    whenOpens("TfrmCarPosEdit1", &opened, [&picked](QDialog *editor) {
        // The picker hook is armed inside the editor's work, before sbFind opens the picker. Its
        // timer then fires inside the picker's own modal loop, nested in the editor's.
        whenOpens("TDLGfcinfoCX", &picked, [](QDialog *picker) {
            auto *tree = input<QTreeWidget>(picker, "tvTree");
            tree->setCurrentItem(tree->topLevelItem(0));
            // The signal is emitted directly because the test cannot double-click an item. The
            // item is made current first, then BitBtn1 confirms.
            emit tree->itemDoubleClicked(tree->topLevelItem(0), 0);
            input<QPushButton>(picker, "BitBtn1")->click();
        });
        input<QToolButton>(editor, "sbFind")->click();
        // Room number, area and owner name are copied from the picked house added above.
        QCOMPARE(input<QLineEdit>(editor, "edtFZcode")->text(), QStringLiteral("501"));
        QCOMPARE(input<QLineEdit>(editor, "edtXQname")->text(), QStringLiteral("阳光小区"));
        QCOMPARE(input<QLineEdit>(editor, "edtFZname")->text(), QStringLiteral("张三"));
        input<QComboBox>(editor, "cbbCQstatus")->setEditText(QStringLiteral("出售"));
        input<QPushButton>(editor, "Button1")->click();
        // Continuous add stays on the same space with the household emptied.
        QVERIFY(editor->isVisible());
        QCOMPARE(input<QLineEdit>(editor, "edtCode")->text(), QStringLiteral("P4"));
        QCOMPARE(input<QLineEdit>(editor, "edtFZcode")->text(), QString());
        // After continuous add the picked household is reset to -1, the same value a space without
        // a household holds.
        QCOMPARE(static_cast<TfrmCarPosEdit1 *>(editor)->household(), -1);
    });
    w.click("tbPZ");
    QVERIFY(opened);
    QVERIFY(picked);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(value(QStringLiteral("T_carPos"), id, QStringLiteral("F_mainID")).toInt(), house);
    // The building code is stored from the picked house even though no input in the editor showed
    // it.
    QCOMPARE(value(QStringLiteral("T_carPos"), id, QStringLiteral("F_LDcode")).toString(), QStringLiteral("5"));
    QCOMPARE(value(QStringLiteral("T_carPos"), id, QStringLiteral("F_FZname")).toString(), QStringLiteral("张三"));
    QCOMPARE(value(QStringLiteral("T_carPos"), id, QStringLiteral("F_CQstatus")).toString(), QStringLiteral("出售"));
}

// Edits a sold space without opening the picker and checks that every household field is kept.
void TestParkingWindows::changeWithoutPickerKeepsTheHousehold()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    EstateSession session;
    // Household 42 matches no house row. Only the stored value matters, because the picker is
    // never used.
    const int id = insertRow(QStringLiteral("T_carPos"), {{QStringLiteral("F_code"), QStringLiteral("P7")},
                                                          {QStringLiteral("F_mainID"), 42},
                                                          {QStringLiteral("F_XQname"), QStringLiteral("月亮小区")},
                                                          {QStringLiteral("F_LDcode"), QStringLiteral("7")},
                                                          {QStringLiteral("F_FZcode"), QStringLiteral("701")},
                                                          {QStringLiteral("F_CQstatus"), QStringLiteral("出售")},
                                                          {QStringLiteral("F_fromDate"), QDate(2021, 5, 6)},
                                                          {QStringLiteral("F_toDate"), QDate(2031, 5, 5)}});
    ScriptedMessages messages;
    Window w;
    // No select call is made, because P7 is the only row and is current once the list loads.
    bool opened = false;
    whenOpens("TfrmCarPosEdit1", &opened, [](QDialog *editor) {
        QCOMPARE(editor->windowTitle(), QStringLiteral("销售、租赁车位管理 - 修改"));
        QVERIFY(input<TickDateEdit>(editor, "dtpFromDate")->isTicked());
        QCOMPARE(input<TickDateEdit>(editor, "dtpToDate")->date(), QDate(2031, 5, 5));
        input<QComboBox>(editor, "cbbCQstatus")->setEditText(QStringLiteral("空闲"));
        input<TickDateEdit>(editor, "dtpToDate")->setTicked(false);
        input<QPushButton>(editor, "Button1")->click();
        QVERIFY(!editor->isVisible());
    });
    w.click("tbEdit");
    QVERIFY(opened);
    // Building, area and household id come back unchanged, because the save writes back what was
    // loaded when no pick was made.
    QCOMPARE(value(QStringLiteral("T_carPos"), id, QStringLiteral("F_mainID")).toInt(), 42);
    QCOMPARE(value(QStringLiteral("T_carPos"), id, QStringLiteral("F_LDcode")).toString(), QStringLiteral("7"));
    QCOMPARE(value(QStringLiteral("T_carPos"), id, QStringLiteral("F_XQname")).toString(), QStringLiteral("月亮小区"));
    QCOMPARE(value(QStringLiteral("T_carPos"), id, QStringLiteral("F_CQstatus")).toString(), QStringLiteral("空闲"));
    QCOMPARE(dateText(value(QStringLiteral("T_carPos"), id, QStringLiteral("F_toDate"))), QStringLiteral("3000-08-14"));
}

// The session is created after seeding here, so its area restriction applies when the list first
// loads.
void TestParkingWindows::restrictedOperatorStillSeesUnsoldSpaces()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    addSpaces();
    // The operator is limited to one area. P2, in the other area, is hidden, and P4, which has no
    // area, stays listed.
    EstateSession session({QStringLiteral("阳光小区")}, true);
    Window w;
    QCOMPARE(w.codes(), (QStringList{"P1", "P3", "P4"}));
}

// Checks that long text and decimals survive a save, and that the price input rejects a misplaced
// thousands separator.
void TestParkingWindows::amountsKeepTheirDigitsAndPlacesTheirCharacters()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    EstateSession session;
    QString place;
    // Builds 200 distinct CJK characters from U+4E00 upward, longer than any short text column
    // would hold.
    for (int i = 0; i < 200; ++i)
        place += QChar(0x4E00 + i);
    const int id = insertRow(QStringLiteral("T_carPos"), {{QStringLiteral("F_code"), QStringLiteral("P8")},
                                                          {QStringLiteral("F_address"), place},
                                                          {QStringLiteral("F_mainID"), 42},
                                                          {QStringLiteral("F_CQstatus"), QStringLiteral("出售")},
                                                          {QStringLiteral("F_SJprice"), 12.3456},
                                                          {QStringLiteral("F_fromDate"), QDate(2021, 5, 6)},
                                                          {QStringLiteral("F_toDate"), QDate(2031, 5, 5)}});
    ScriptedMessages messages;
    Window w;
    w.select(QStringLiteral("P8"));
    // The sale window shows the whole place and saves the charged amount back
    // unrounded, though it shows two decimals.
    bool opened = false;
    // Captured by reference, so the text read inside the dialog is still available after the click
    // returns.
    QString shownPlace;
    whenOpens("TfrmCarPosEdit1", &opened, [&shownPlace](QDialog *editor) {
        shownPlace = input<QLineEdit>(editor, "edtAddress")->text();
        input<QLineEdit>(editor, "edtCarCode")->setText(QStringLiteral("京A00008"));
        input<QPushButton>(editor, "Button1")->click();
    });
    w.click("tbEdit");
    QVERIFY(opened);
    // The whole place text reached the editor without being cut.
    QCOMPARE(shownPlace, place);
    QCOMPARE(value(QStringLiteral("T_carPos"), id, QStringLiteral("F_CarCode")).toString(), QStringLiteral("京A00008"));
    // The charged price is written back with all four decimals, though the editor shows two.
    QCOMPARE(value(QStringLiteral("T_carPos"), id, QStringLiteral("F_SJprice")).toDouble(), 12.3456);

    // A price whose thousands separator is misplaced is refused, not read as 15.
    bool refusedOpen = false;
    // Reuses opened, which whenOpens resets. refusedOpen records whether the refused save left the
    // window open.
    whenOpens("TfrmCarPosEdit", &opened, [&refusedOpen](QDialog *editor) {
        input<QLineEdit>(editor, "edtCode")->setText(QStringLiteral("P9"));
        QWidget *price = input<NumberEdit>(editor, "ceYSprice");
        // NumberEdit may be a line edit itself or wrap one. Typing into the box tests the parsing
        // of text, which setValue would bypass.
        auto *box = qobject_cast<QLineEdit *>(price);
        if (!box)
            box = price->findChild<QLineEdit *>();
        box->setText(QStringLiteral("1,5"));
        input<QPushButton>(editor, "Button1")->click();
        refusedOpen = editor->isVisible();
        // Correct grouping with four decimals is accepted and stored as 1234.5678.
        box->setText(QStringLiteral("1,234.5678"));
        input<QPushButton>(editor, "Button1")->click();
    });
    w.click("tbNew");
    QVERIFY(opened);
    QVERIFY(refusedOpen);
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.last().text.contains(QStringLiteral("千位分隔符")), qPrintable(messages.last().text));
    QCOMPARE(w.window.currentValue(QStringLiteral("F_code")).toString(), QStringLiteral("P9"));
    QCOMPARE(w.window.currentValue(QStringLiteral("F_YSprice")).toDouble(), 1234.5678);
}

VEL_DB_TEST_MAIN(TestParkingWindows)
#include "tst_tfrmcarposgl.moc"
