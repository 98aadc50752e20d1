/*
 * Drives the house list window TfrmFCinfoGL, with its area and building tree, status radio buttons
 * and toolbar, and the TfrmFCinfoEdit window it opens for new, copy, change, sale and move-in.
 * Each test checks the grid and the rows in T_FCinfo, and some call HouseRules and the grid cell
 * delegate directly. A fresh TestDatabase is created in init() and dropped in cleanup() through an
 * optional member, and each test opens its own EstateSession and usually seeds with addEstate.
 * whenEditorOpens must be armed before the toolbar click that opens the editor.
 */
#include "app/datamodule.h"
#include "app/grid/gridview.h"
#include "app/recordmanager/numberedit.h"
#include "app/recordmanager/windowtoolbar.h"
#include "dbtestmain.h"
#include "estate/rules/emptydate.h"
#include "app/grid/gridcelldelegate.h"
#include "estate/rules/houserules.h"
#include "estate/tfrmfcinfoedit.h"
#include "estate/tfrmfcinfogl.h"
#include "app/recordmanager/inputs/tickdateedit.h"
#include "estatefixture.h"
#include "estatesession.h"
#include "scriptedmessages.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <optional>

using namespace estatefixture;

// The house list and its edit window, driven as the operator does.
class TestHouseWindows : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void toolbarHoldsTheHouseSteps();
    void listFollowsTreeAndStatusFilter();
    void restrictedOperatorSeesOnlyHisAreas();
    void copyUnchangedIsRefusedAsDuplicate();
    void saleLocksTheHouseAndASecondSaleIsRefused();
    void moveInFromUnsoldShowsTheResidentPage();
    void vacateEmptiesTheResident();
    void deleteIsRefusedWhileFeesAreUnpaid();
    void changeKeepsAnEmptyContractDateEmpty();
    void enterFollowsThePagesAndBlankNumbersStayBlank();
    void newHouseInANewBuildingShowsInTheTree();
    void emptyListGuards();
    void moveInMarkerShowsAsAnEmptyCell();
    void longOwnerTextsAreKeptWhole();
    void contractDateNotSetStaysAsStored();
    void houseRulesWriteNoDateForOneNotSet();

private:
    // data is declared before window, so the data module is built before the list window and
    // destroyed after it.
    struct Window {
        TdmData data;
        TfrmFCinfoGL window;
        Window()
        {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        // Each entry has the form "building-room", so rooms with the same number in different
        // buildings stay distinct.
        QStringList rooms() const
        {
            QStringList out;
            for (int r = 0; r < window.grid()->rowCount(); ++r)
                out << window.grid()->value(r, QStringLiteral("F_LDcode")).toString() + QLatin1Char('-')
                           + window.grid()->value(r, QStringLiteral("F_code")).toString();
            return out;
        }
        QTreeWidget *tree() const { return window.findChild<QTreeWidget *>(QStringLiteral("tvTree")); }
        // Selects an area's top-level node by exact text. With a building name, it selects that
        // child of the area instead, and the last matching child wins. If the building is empty or
        // not found, the area node itself stays selected.
        void choose(const QString &area, const QString &building = QString())
        {
            QTreeWidgetItem *root = tree()->findItems(area, Qt::MatchExactly).value(0);
            // If the area is missing, the failure is recorded and choose returns without changing
            // the selection.
            QVERIFY(root);
            QTreeWidgetItem *item = root;
            for (int i = 0; !building.isEmpty() && i < root->childCount(); ++i)
                if (root->child(i)->text(0) == building)
                    item = root->child(i);
            tree()->setCurrentItem(item);
        }
        // The tests use 1 for sold, 2 for occupied and 3 for all, as their expected rooms show.
        // Before any click the list shows only unsold houses.
        void status(int index)
        {
            window.findChild<QAbstractButton *>(QStringLiteral("rbStatus%1").arg(index))->click();
        }
        // Leaves the selection unchanged if no row matches. If several rows match, the last one
        // wins.
        void selectRoom(const QString &building, const QString &room)
        {
            for (int r = 0; r < window.grid()->rowCount(); ++r)
                if (window.grid()->value(r, QStringLiteral("F_LDcode")).toString() == building
                    && window.grid()->value(r, QStringLiteral("F_code")).toString() == room)
                    window.grid()->setCurrentRow(r);
        }
        void click(const char *name) { window.findChild<QToolButton *>(QString::fromLatin1(name))->click(); }
        // The occupied house 2-202 of the estate alone in the list; its F_ID.
        int showOccupiedHouse()
        {
            choose(QStringLiteral("阳光小区"), QStringLiteral("2"));
            // Building 2 under the occupied filter leaves 2-202 as the only row, so it is current
            // without a selectRoom.
            status(2);
            return window.currentValue(QStringLiteral("F_ID")).toInt();
        }
    };

    // Runs work on the house edit window once it is shown; opened tells whether it was.
    static void whenEditorOpens(bool *opened, const std::function<void(TfrmFCinfoEdit *)> &work)
    {
        *opened = false;
        // The zero-delay timer fires inside the modal loop started by the following click, so it
        // must be armed first. opened must outlive that moment.
        QTimer::singleShot(0, [opened, work] {
            auto *editor = qobject_cast<TfrmFCinfoEdit *>(QApplication::activeModalWidget());
            if (!editor)
                return;
            *opened = true;
            work(editor);
            // Rejecting an editor the work left open ends the modal loop, so the click returns.
            if (editor->isVisible())
                editor->reject();
        });
    }
    template <typename T>
    static T *input(QWidget *w, const char *name)
    {
        return w->findChild<T *>(QString::fromLatin1(name));
    }
    static void addEstate();

    // Kept optional so init and cleanup can create and drop the database around every test
    // function.
    std::optional<TestDatabase> m_db;
};

void TestHouseWindows::init()
{
    m_db.emplace();
    // A failed check here is recorded for init, and the test function that follows does not run.
    QVERIFY(m_db->isValid());
}

void TestHouseWindows::cleanup()
{
    m_db.reset();
}

// Seeds five houses. The first area has four: buildings 1 and 2 each have a room 101, 1-102 is
// sold with a contract date, and 2-202 is occupied with resident, owner and move-in date. The
// second area repeats building 1 and room 101, so filtering by building alone would mix the areas.
void TestHouseWindows::addEstate()
{
    addArea(QStringLiteral("阳光小区"));
    addArea(QStringLiteral("月亮小区"));
    const QString sun = QStringLiteral("阳光小区");
    addHouse(sun, QStringLiteral("1"), QStringLiteral("101"), QStringLiteral("未销售"));
    addHouse(sun, QStringLiteral("1"), QStringLiteral("102"), QStringLiteral("已销售"),
             {{QStringLiteral("F_HTdate"), QDate(2023, 4, 5)}});
    addHouse(sun, QStringLiteral("2"), QStringLiteral("101"), QStringLiteral("未销售"));
    addHouse(sun, QStringLiteral("2"), QStringLiteral("202"), QStringLiteral("已入住"),
             {{QStringLiteral("F_ZHname"), QStringLiteral("李四")},
              {QStringLiteral("F_ZHphone"), QStringLiteral("5550100")},
              {QStringLiteral("F_RZdate"), QDate(2022, 1, 1)},
              {QStringLiteral("F_ZHnum"), 3},
              {QStringLiteral("F_FZname"), QStringLiteral("张三")}});
    addHouse(QStringLiteral("月亮小区"), QStringLiteral("1"), QStringLiteral("101"), QStringLiteral("未销售"));
}

// Collects the object names of toolbar widgets starting with "tb", in action order. Actions
// without a widget are skipped.
void TestHouseWindows::toolbarHoldsTheHouseSteps()
{
    EstateSession session;
    Window w;
    QStringList names;
    const WindowToolBar *bar = w.window.toolBar();
    for (QAction *a : bar->actions()) {
        if (QWidget *b = bar->widgetForAction(a); b && b->objectName().startsWith(QLatin1String("tb")))
            names << b->objectName();
    }
    // The first seven house steps must come in this order. Export may appear anywhere, and exit
    // must come last.
    QCOMPARE(names.mid(0, 7), (QStringList{"tbNew", "tbSale", "tbEdit", "tbRZ", "tbZK", "tbCopy", "tbDel"}));
    QVERIFY(names.contains(QStringLiteral("tbExport")));
    QCOMPARE(names.last(), QStringLiteral("tbExit"));
}

void TestHouseWindows::listFollowsTreeAndStatusFilter()
{
    EstateSession session;
    addEstate();
    Window w;
    // No tree node is chosen yet, so the list is empty.
    QVERIFY(w.rooms().isEmpty());
    w.choose(QStringLiteral("阳光小区"));
    // The default filter shows only the two unsold houses of the area.
    QCOMPARE(w.rooms(), (QStringList{"1-101", "2-101"}));
    w.status(1);
    QCOMPARE(w.rooms(), QStringList{"1-102"});
    w.status(3);
    QCOMPARE(w.rooms(), (QStringList{"1-101", "1-102", "2-101", "2-202"}));
    // A building node: only that building of that area, not building 1 of 月亮小区.
    w.choose(QStringLiteral("阳光小区"), QStringLiteral("1"));
    QCOMPARE(w.rooms(), (QStringList{"1-101", "1-102"}));
    w.choose(QStringLiteral("月亮小区"), QStringLiteral("1"));
    QCOMPARE(w.rooms(), QStringList{"1-101"});
}

// Seeds before the session so the area restriction applies to the first build of the tree.
void TestHouseWindows::restrictedOperatorSeesOnlyHisAreas()
{
    addEstate();
    EstateSession session({QStringLiteral("月亮小区")}, true);
    Window w;
    // The tree holds only the permitted area, so houses of the other area cannot be reached.
    QCOMPARE(w.tree()->topLevelItemCount(), 1);
    QCOMPARE(w.tree()->topLevelItem(0)->text(0), QStringLiteral("月亮小区"));
    w.choose(QStringLiteral("月亮小区"));
    w.status(3);
    QCOMPARE(w.rooms(), QStringList{"1-101"});
}

// A copy that changes nothing is refused as a duplicate. Changing only the building makes it
// acceptable.
void TestHouseWindows::copyUnchangedIsRefusedAsDuplicate()
{
    EstateSession session;
    addEstate();
    ScriptedMessages messages;
    Window w;
    w.choose(QStringLiteral("阳光小区"));
    w.selectRoom(QStringLiteral("2"), QStringLiteral("101"));
    bool opened = false;
    whenEditorOpens(&opened, [](TfrmFCinfoEdit *editor) {
        QCOMPARE(editor->windowTitle(), QStringLiteral("房产住户档案 - 复制"));
        QCOMPARE(input<QLineEdit>(editor, "edtcode")->text(), QStringLiteral("101"));
        input<QPushButton>(editor, "Button1")->click();
        // The refused copy stays open with focus on the room code, so the operator can correct it.
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->focusWidget(), input<QLineEdit>(editor, "edtcode"));
        // Moving the copy to another building is accepted.
        input<QLineEdit>(editor, "edtLDcode")->setText(QStringLiteral("3"));
        input<QPushButton>(editor, "Button1")->click();
    });
    w.click("tbCopy");
    QVERIFY(opened);
    QCOMPARE(messages.last().text, QStringLiteral("房间编号重复，请修改！"));
    QCOMPARE(messages.count(), 1);
    // Kind 3 is the kind this duplicate warning shows. The empty-list guards expect the same kind.
    QCOMPARE(messages.last().kind, 3);
    // Five seeded houses plus the accepted copy.
    QCOMPARE(count(QStringLiteral("T_FCinfo")), 6);
    // The new building appears in the tree.
    QTreeWidgetItem *sun = w.tree()->findItems(QStringLiteral("阳光小区"), Qt::MatchExactly).value(0);
    // Building 3 appears next to buildings 1 and 2 straight after the save.
    QCOMPARE(sun->childCount(), 3);
}

// The sale mode locks the house identity, leaves the owner editable, prefills the sold status, and
// refuses a second sale.
void TestHouseWindows::saleLocksTheHouseAndASecondSaleIsRefused()
{
    EstateSession session;
    addEstate();
    ScriptedMessages messages;
    Window w;
    w.choose(QStringLiteral("阳光小区"), QStringLiteral("1"));
    w.selectRoom(QStringLiteral("1"), QStringLiteral("101"));
    const int id = w.window.currentValue(QStringLiteral("F_ID")).toInt();
    bool opened = false;
    whenEditorOpens(&opened, [](TfrmFCinfoEdit *editor) {
        QCOMPARE(editor->windowTitle(), QStringLiteral("房产销售 - 编辑"));
        QVERIFY(input<QLineEdit>(editor, "edtcode")->isReadOnly());
        QVERIFY(!input<QComboBox>(editor, "cbbXQname")->isEnabled());
        QVERIFY(!input<QLineEdit>(editor, "edtFZname")->isReadOnly());
        QCOMPARE(input<QComboBox>(editor, "cbbCurStatus")->currentText(), QStringLiteral("已销售"));
        input<QLineEdit>(editor, "edtFZname")->setText(QStringLiteral("王五"));
        // CheckBox1 off means no continuous add, so the save closes the editor.
        input<QCheckBox>(editor, "CheckBox1")->setChecked(false);
        input<QPushButton>(editor, "Button1")->click();
    });
    w.click("tbSale");
    QVERIFY(opened);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(value(QStringLiteral("T_FCinfo"), id, QStringLiteral("F_curStatus")).toString(), QStringLiteral("已销售"));
    QCOMPARE(value(QStringLiteral("T_FCinfo"), id, QStringLiteral("F_FZname")).toString(), QStringLiteral("王五"));
    QCOMPARE(value(QStringLiteral("T_FCinfo"), id, QStringLiteral("F_code")).toString(), QStringLiteral("101"));

    // The default filter shows only unsold houses, so showing every status keeps the now-sold
    // 1-101 selectable.
    w.status(3);
    w.selectRoom(QStringLiteral("1"), QStringLiteral("101"));
    whenEditorOpens(&opened, [](TfrmFCinfoEdit *) {});
    w.click("tbSale");
    // The refusal comes before the editor opens, and it has kind 0.
    QVERIFY(!opened);
    QCOMPARE(messages.last().text, QStringLiteral("此房间已经销售！"));
    QCOMPARE(messages.last().kind, 0);
}

// Move-in on an unsold house opens the resident page, locks the owner fields and prefills the
// occupied status.
void TestHouseWindows::moveInFromUnsoldShowsTheResidentPage()
{
    EstateSession session;
    addEstate();
    ScriptedMessages messages;
    Window w;
    w.choose(QStringLiteral("阳光小区"), QStringLiteral("2"));
    w.selectRoom(QStringLiteral("2"), QStringLiteral("101"));
    const int id = w.window.currentValue(QStringLiteral("F_ID")).toInt();
    bool opened = false;
    whenEditorOpens(&opened, [](TfrmFCinfoEdit *editor) {
        QCOMPARE(editor->windowTitle(), QStringLiteral("住户入住 - 编辑"));
        QCOMPARE(input<QTabWidget>(editor, "PageControl1")->currentIndex(), 1);
        QVERIFY(input<QLineEdit>(editor, "edtFZname")->isReadOnly());
        QVERIFY(!input<QComboBox>(editor, "cbbFZsex")->isEnabled());
        QCOMPARE(input<QComboBox>(editor, "cbbCurStatus")->currentText(), QStringLiteral("已入住"));
        // The house has no move-in date yet, so the picker starts unticked and must be ticked to
        // store one.
        QVERIFY(!input<TickDateEdit>(editor, "dtpRZdate")->isTicked());
        input<TickDateEdit>(editor, "dtpRZdate")->set(QDate(2024, 9, 1), true);
        input<QLineEdit>(editor, "edtZHname")->setText(QStringLiteral("赵六"));
        input<QCheckBox>(editor, "CheckBox1")->setChecked(false);
        input<QPushButton>(editor, "Button1")->click();
    });
    w.click("tbRZ");
    QVERIFY(opened);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(value(QStringLiteral("T_FCinfo"), id, QStringLiteral("F_curStatus")).toString(), QStringLiteral("已入住"));
    QCOMPARE(value(QStringLiteral("T_FCinfo"), id, QStringLiteral("F_ZHname")).toString(), QStringLiteral("赵六"));
    QCOMPARE(dateText(value(QStringLiteral("T_FCinfo"), id, QStringLiteral("F_RZdate"))), QStringLiteral("2024-09-01"));
    // The house had no contract date; the locked picker did not invent one.
    QVERIFY(estate::EmptyDate::isNone(value(QStringLiteral("T_FCinfo"), id, QStringLiteral("F_HTdate"))));
}

// Vacating asks for confirmation. Answering no changes nothing, and answering yes empties the
// resident but keeps the owner.
void TestHouseWindows::vacateEmptiesTheResident()
{
    EstateSession session;
    addEstate();
    ScriptedMessages messages;
    Window w;
    w.choose(QStringLiteral("阳光小区"));
    w.status(2);
    QCOMPARE(w.rooms(), QStringList{"2-202"});
    const int id = w.window.currentValue(QStringLiteral("F_ID")).toInt();
    // Only the next confirmation gets no. The second tbZK click below is accepted without a
    // scripted answer.
    messages.answerNext(AnswerNo);
    w.click("tbZK");
    QCOMPARE(messages.last().text, QStringLiteral("真的要置空当前所选的房间编号为“202”的房间吗？"));
    QCOMPARE(value(QStringLiteral("T_FCinfo"), id, QStringLiteral("F_ZHname")).toString(), QStringLiteral("李四"));
    w.click("tbZK");
    QCOMPARE(value(QStringLiteral("T_FCinfo"), id, QStringLiteral("F_ZHname")).toString(), QString());
    QCOMPARE(value(QStringLiteral("T_FCinfo"), id, QStringLiteral("F_ZHnum")).toDouble(), 0.0);
    // The move-in date is stored as this value, not as NULL.
    QCOMPARE(dateText(value(QStringLiteral("T_FCinfo"), id, QStringLiteral("F_RZdate"))), QStringLiteral("1900-08-14"));
    QCOMPARE(value(QStringLiteral("T_FCinfo"), id, QStringLiteral("F_FZname")).toString(), QStringLiteral("张三"));
    // The vacated house stays listed and current, and its grid row already shows the emptied
    // resident.
    QCOMPARE(w.rooms(), QStringList{"2-202"});
    QCOMPARE(w.window.currentValue(QStringLiteral("F_ZHname")).toString(), QString());
}

// An unpaid fee row linked to the house blocks deletion before any confirmation. Once it is paid,
// deletion asks and goes ahead.
void TestHouseWindows::deleteIsRefusedWhileFeesAreUnpaid()
{
    EstateSession session;
    addEstate();
    ScriptedMessages messages;
    Window w;
    w.choose(QStringLiteral("阳光小区"));
    w.status(3);
    w.selectRoom(QStringLiteral("1"), QStringLiteral("102"));
    const int id = w.window.currentValue(QStringLiteral("F_ID")).toInt();
    // F_mainID ties the fee to the house, and F_JFflag 0 marks it as unpaid.
    const int fee = insertRow(QStringLiteral("T_wyFYrec"), {{QStringLiteral("F_mainID"), id}, {QStringLiteral("F_JFflag"), 0}});
    w.click("tbDel");
    // Only the refusal was shown. No confirmation was asked.
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QStringLiteral("此房间还有未交的费用记录，不能删除！"));
    QCOMPARE(messages.last().kind, 0);
    QCOMPARE(w.rooms().size(), 4);

    // The fee is marked paid directly in the table, and the list window reads it again on the next
    // delete.
    QSqlQuery paid;
    paid.prepare(QStringLiteral("update T_wyFYrec set F_JFflag = 1 where F_ID = :id"));
    paid.bindValue(QStringLiteral(":id"), fee);
    QVERIFY(paid.exec());
    w.click("tbDel");
    QCOMPARE(messages.last().text, QStringLiteral("真的要删除房间号为 \"102\" 的房间吗？"));
    // The confirmation is accepted without a scripted answer, and 1-102 leaves the grid.
    QCOMPARE(w.rooms(), (QStringList{"1-101", "2-101", "2-202"}));
}

// A house whose contract date holds the empty marker keeps it through an unrelated change.
void TestHouseWindows::changeKeepsAnEmptyContractDateEmpty()
{
    EstateSession session;
    addEstate();
    ScriptedMessages messages;
    Window w;
    const int id = w.showOccupiedHouse();
    QVERIFY(estate::EmptyDate::isNone(value(QStringLiteral("T_FCinfo"), id, QStringLiteral("F_HTdate"))));
    bool opened = false;
    whenEditorOpens(&opened, [](TfrmFCinfoEdit *editor) {
        QCOMPARE(editor->windowTitle(), QStringLiteral("房产住户档案 - 修改"));
        // A plain date edit cannot be blank, so an empty contract date shows as today. It must
        // still not be saved as today.
        QCOMPARE(input<QDateEdit>(editor, "dtpHTDate")->date(), QDate::currentDate());
        QVERIFY(input<TickDateEdit>(editor, "dtpRZdate")->isTicked());
        input<QLineEdit>(editor, "edtZHphone")->setText(QStringLiteral("5550111"));
        input<QPushButton>(editor, "Button1")->click();
        QVERIFY(!editor->isVisible());
    });
    w.click("tbEdit");
    QVERIFY(opened);
    QVERIFY(estate::EmptyDate::isNone(value(QStringLiteral("T_FCinfo"), id, QStringLiteral("F_HTdate"))));
    QCOMPARE(value(QStringLiteral("T_FCinfo"), id, QStringLiteral("F_ZHphone")).toString(), QStringLiteral("5550111"));
    // The ticked move-in date goes back unchanged.
    QCOMPARE(dateText(value(QStringLiteral("T_FCinfo"), id, QStringLiteral("F_RZdate"))), QStringLiteral("2022-01-01"));
    QCOMPARE(w.window.currentValue(QStringLiteral("F_ID")).toInt(), id);
}

// Enter on the last contract input moves to the resident page, and a NULL area goes back as NULL.
void TestHouseWindows::enterFollowsThePagesAndBlankNumbersStayBlank()
{
    EstateSession session;
    addEstate();
    ScriptedMessages messages;
    Window w;
    const int id = w.showOccupiedHouse();
    // The area is nulled in the table directly, and RefreshList reloads the grid so the editor
    // opens with the NULL value.
    QVERIFY(QSqlQuery().exec(QStringLiteral("update T_FCinfo set F_buildArea = NULL where F_ID = %1").arg(id)));
    w.window.RefreshList();
    bool opened = false;
    whenEditorOpens(&opened, [](TfrmFCinfoEdit *editor) {
        // Making the editor active lets focus changes and the synthesized key press take effect.
        QApplication::setActiveWindow(editor);
        // Never given, the area shows nothing rather than 0.
        QCOMPARE(input<QLineEdit>(editor, "rcebuildarea")->text(), QString());
        auto *pages = input<QTabWidget>(editor, "PageControl1");
        QCOMPARE(pages->currentIndex(), 0);
        // From the last input of the contract page Enter turns to the resident page.
        input<QComboBox>(editor, "cbbFZsex")->setFocus();
        // The key is sent to whatever holds focus, just as a real keystroke would be.
        QTest::keyClick(editor->focusWidget(), Qt::Key_Return);
        QCOMPARE(pages->currentIndex(), 1);
        // dtpRZdate is a composite input, so focus may land on one of its children.
        QVERIFY(input<QWidget>(editor, "dtpRZdate")->isAncestorOf(editor->focusWidget())
                || editor->focusWidget() == input<QWidget>(editor, "dtpRZdate"));
        input<QPushButton>(editor, "Button1")->click();
        QVERIFY(!editor->isVisible());
    });
    w.click("tbEdit");
    QVERIFY(opened);
    QCOMPARE(messages.count(), 0);
    // Saving with the area input blank stores NULL, not 0.
    QVERIFY(value(QStringLiteral("T_FCinfo"), id, QStringLiteral("F_buildArea")).isNull());
}

// A new house without an area is refused with focus on the area. A valid one saved with continuous
// add clears every input.
void TestHouseWindows::newHouseInANewBuildingShowsInTheTree()
{
    EstateSession session;
    addEstate();
    ScriptedMessages messages;
    Window w;
    bool opened = false;
    whenEditorOpens(&opened, [](TfrmFCinfoEdit *editor) {
        QCOMPARE(editor->windowTitle(), QStringLiteral("房产住户档案 - 新增"));
        QCOMPARE(input<QComboBox>(editor, "cbbCurStatus")->currentText(), QStringLiteral("未销售"));
        input<QPushButton>(editor, "Button1")->click();
        QCOMPARE(editor->focusWidget(), input<QComboBox>(editor, "cbbXQname"));
        input<QComboBox>(editor, "cbbXQname")->setEditText(QStringLiteral("阳光小区"));
        input<QLineEdit>(editor, "edtLDcode")->setText(QStringLiteral("9"));
        input<QLineEdit>(editor, "edtcode")->setText(QStringLiteral("901"));
        // Continuous add is turned on, so the editor stays open after this save.
        input<QCheckBox>(editor, "CheckBox1")->setChecked(true);
        input<QPushButton>(editor, "Button1")->click();
        // Continuous add: the window stays, every input empty, the status too.
        QVERIFY(editor->isVisible());
        QCOMPARE(input<QLineEdit>(editor, "edtcode")->text(), QString());
        QCOMPARE(input<QComboBox>(editor, "cbbCurStatus")->currentText(), QString());
    });
    w.click("tbNew");
    QVERIFY(opened);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("小区名称不能为空！")});
    // Five seeded houses plus building 9's room 901.
    QCOMPARE(count(QStringLiteral("T_FCinfo")), 6);
    // The continuous add emptied the inputs before the tree check; the tree
    // learns of building 9 when it is next built.
    w.window.BuildAreaTree();
    QTreeWidgetItem *sun = w.tree()->findItems(QStringLiteral("阳光小区"), Qt::MatchExactly).value(0);
    // The rebuilt tree lists building 9 as the area's last child.
    QCOMPARE(sun->child(sun->childCount() - 1)->text(0), QStringLiteral("9"));
}

// No estate is seeded, so every step meets an empty list.
void TestHouseWindows::emptyListGuards()
{
    EstateSession session;
    ScriptedMessages messages;
    Window w;
    bool opened = false;
    const QList<QPair<const char *, QString>> guards = {{"tbEdit", QStringLiteral("此表为空，没有记录需要修改！")},
                                                         {"tbCopy", QStringLiteral("此表为空，没有记录能够复制！")},
                                                         {"tbSale", QStringLiteral("此表为空，没有房屋销售！")},
                                                         {"tbRZ", QStringLiteral("此表为空，房屋没有入住！")}};
    for (const auto &g : guards) {
        // Re-armed on each pass so opened is reset before each click.
        whenEditorOpens(&opened, [](TfrmFCinfoEdit *) {});
        w.click(g.first);
        QVERIFY(!opened);
        QCOMPARE(messages.last().text, g.second);
        // Each refusal shows kind 3, and the editor never opens.
        QCOMPARE(messages.last().kind, 3);
    }
    messages.clear();
    // Vacate and delete on an empty list do nothing and show no message.
    w.click("tbZK");
    w.click("tbDel");
    QCOMPARE(messages.count(), 0);
}

namespace {
// Reaches the grid delegate's cell styling.
struct CellProbe : GridCellDelegate {
    using GridCellDelegate::GridCellDelegate;
    using GridCellDelegate::initStyleOption;
};
}  // namespace

// Dates holding the empty marker are formatted as blank cells once the field is listed in
// blankEmptyDates.
void TestHouseWindows::moveInMarkerShowsAsAnEmptyCell()
{
    EstateSession session;
    addEstate();
    Window w;
    w.choose(QStringLiteral("阳光小区"));
    w.status(3);
    // The probe is built on the grid but is not installed as its delegate. It formats indexes only
    // when initStyleOption is called below.
    CellProbe probe(w.window.grid());
    probe.blankEmptyDates({QStringLiteral("F_RZdate")});
    const int column = w.window.grid()->columnOfField(QStringLiteral("F_RZdate"));
    // A negative column would mean the grid does not show the move-in date at all.
    QVERIFY(column >= 0);
    // Houses without a move-in date hold the marker, as the edit window stores them.
    QSqlQuery q;
    // Seeding leaves move-in dates NULL. Writing the marker reproduces what the edit window
    // stores, and reopenHouses reloads the grid afterwards.
    q.prepare(QStringLiteral("update T_FCinfo set F_RZdate = :d where F_RZdate is null"));
    q.bindValue(QStringLiteral(":d"), estate::EmptyDate::none());
    QVERIFY(q.exec());
    w.window.reopenHouses();
    QStringList shown;
    for (int row = 0; row < w.window.grid()->rowCount(); ++row) {
        QStyleOptionViewItem option;
        probe.initStyleOption(&option, w.window.grid()->model()->index(row, column));
        shown << option.text;
    }
    // Rows come in the order 1-101, 1-102, 2-101, 2-202. Only 2-202 has a real move-in date.
    QCOMPARE(shown, (QStringList{"", "", "", "2022-01-01"}));
}

// Owner texts of 200 characters and a resident work text of 255 characters survive an edit
// unchanged.
void TestHouseWindows::longOwnerTextsAreKeptWhole()
{
    EstateSession session;
    addEstate();
    ScriptedMessages messages;
    // Address and property right hold 255 characters; more than 50 are stored.
    QString address, right;
    // The two strings start at different CJK code points, so each column is checked against its
    // own text.
    for (int i = 0; i < 200; ++i) {
        address += QChar(0x4E00 + i);
        right += QChar(0x5E00 + i);
    }
    const int id = addHouse(QStringLiteral("阳光小区"), QStringLiteral("3"), QStringLiteral("301"),
                            QStringLiteral("已销售"),
                            {{QStringLiteral("F_FZaddress"), address}, {QStringLiteral("F_chanquan"), right}});
    Window w;
    w.choose(QStringLiteral("阳光小区"), QStringLiteral("3"));
    // The new house is the only one in building 3, so it is current after showing all statuses.
    w.status(3);
    QCOMPARE(w.window.currentValue(QStringLiteral("F_ID")).toInt(), id);
    QString typed;
    // As long as the column holds; a longer text is refused by the input
    // (see the walk of every input), never cut.
    for (int i = 0; i < 255; ++i)
        typed += QLatin1Char(char('a' + i % 26));
    bool opened = false;
    whenEditorOpens(&opened, [&typed](TfrmFCinfoEdit *editor) {
        QApplication::setActiveWindow(editor);
        input<QLineEdit>(editor, "edtZHphone")->setText(QStringLiteral("5550123"));
        QLineEdit *work = input<QLineEdit>(editor, "edtZHwork");
        work->setFocus();
        // Selecting all first makes the typed text replace any existing text.
        work->selectAll();
        // Typing key by key lets the input's length limit apply, which setText would not trigger.
        QTest::keyClicks(work, typed);
        input<QPushButton>(editor, "Button1")->click();
    });
    w.click("tbEdit");
    QVERIFY(opened);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(value(QStringLiteral("T_FCinfo"), id, QStringLiteral("F_ZHphone")).toString(), QStringLiteral("5550123"));
    QCOMPARE(value(QStringLiteral("T_FCinfo"), id, QStringLiteral("F_FZaddress")).toString(), address);
    QCOMPARE(value(QStringLiteral("T_FCinfo"), id, QStringLiteral("F_chanquan")).toString(), right);
    QCOMPARE(value(QStringLiteral("T_FCinfo"), id, QStringLiteral("F_ZHwork")).toString(), typed);
}

// An edit that leaves the contract date alone stores back exactly what was there, whether NULL or
// a text no date can be read from.
void TestHouseWindows::contractDateNotSetStaysAsStored()
{
    EstateSession session;
    addEstate();
    ScriptedMessages messages;
    // SQLite's dynamic typing lets the non-date text into the date column, so that case is checked
    // only there.
    const bool sqlite = QSqlDatabase::database().driverName() == QStringLiteral("QSQLITE");
    // House 2-202 has no contract date (NULL); on SQLite 1-101 gets one no date reads as.
    if (sqlite)
        QVERIFY(QSqlQuery().exec(QStringLiteral("update T_FCinfo set F_HTdate = '待定' where F_LDcode = '1' and F_code = '101' "
                                                "and F_XQname = '阳光小区'")));
    Window w;
    w.choose(QStringLiteral("阳光小区"));
    w.status(3);
    QStringList rooms = {QStringLiteral("2-202")};
    if (sqlite)
        rooms << QStringLiteral("1-101");
    for (const QString &room : std::as_const(rooms)) {
        // Splits "2-202" into building "2" and room "202".
        w.selectRoom(room.section(QLatin1Char('-'), 0, 0), room.section(QLatin1Char('-'), 1));
        const int id = w.window.currentValue(QStringLiteral("F_ID")).toInt();
        const QVariant before = value(QStringLiteral("T_FCinfo"), id, QStringLiteral("F_HTdate"));
        bool opened = false;
        whenEditorOpens(&opened, [](TfrmFCinfoEdit *editor) {
            input<QLineEdit>(editor, "edtFZphone")->setText(QStringLiteral("5550199"));
            input<QPushButton>(editor, "Button1")->click();
        });
        w.click("tbEdit");
        QVERIFY(opened);
        QCOMPARE(value(QStringLiteral("T_FCinfo"), id, QStringLiteral("F_FZphone")).toString(), QStringLiteral("5550199"));
        // The stored value is compared as a whole QVariant, so NULL must stay NULL and the text
        // must stay the same text.
        QCOMPARE(value(QStringLiteral("T_FCinfo"), id, QStringLiteral("F_HTdate")), before);
    }
    QCOMPARE(messages.count(), 0);
}

// Calls HouseRules directly: a null contract date is written as NULL and a real date is written as
// given.
void TestHouseWindows::houseRulesWriteNoDateForOneNotSet()
{
    EstateSession session;
    addEstate();
    const int id = addHouse(QStringLiteral("阳光小区"), QStringLiteral("5"), QStringLiteral("501"), QStringLiteral("已销售"));
    QVariantMap v = {{QStringLiteral("F_XQname"), QStringLiteral("阳光小区")},
                     {QStringLiteral("F_LDcode"), QStringLiteral("5")},
                     {QStringLiteral("F_code"), QStringLiteral("501")},
                     {QStringLiteral("F_curStatus"), QStringLiteral("已销售")},
                     {QStringLiteral("F_HTdate"), QVariant()}};
    // Change mode saves to the existing row id, and the map holds only the fields set above.
    const RuleOutcome outcome = estate::HouseRules().save(estate::HouseMode::Change, v, id);
    // On failure the outcome's message is printed with the check.
    QVERIFY2(outcome.isDone(), qPrintable(outcome.message));
    QVERIFY(value(QStringLiteral("T_FCinfo"), id, QStringLiteral("F_HTdate")).isNull());
    // A date is written as given.
    v.insert(QStringLiteral("F_HTdate"), QDate(2024, 6, 30));
    QVERIFY(estate::HouseRules().save(estate::HouseMode::Change, v, id).isDone());
    QCOMPARE(dateText(value(QStringLiteral("T_FCinfo"), id, QStringLiteral("F_HTdate"))), QStringLiteral("2024-06-30"));
}

VEL_DB_TEST_MAIN(TestHouseWindows)
#include "tst_tfrmfcinfogl.moc"
