/*
 * Drives the repair list, repair editor, part picker, store window and stock statistics as a clerk
 * would. Each test runs on a fresh test database, then checks stock and journal rows with the
 * repairfixture helpers. init logs in as admin and adds three parts: code X in two areas with 10
 * each, and code T with 5. cleanup clears the session and destroys the data module before the
 * database. Modal dialogs are handled by whenOpens, which queues work to run inside the dialog's
 * own event loop and rejects the dialog afterwards if it is still shown. ScriptedMessages records
 * the message texts and supplies queued answers.
 */
#include "app/datamodule.h"
#include "app/grid/gridview.h"
#include "app/recordmanager/detailgrid.h"
#include "app/recordmanager/numberedit.h"
#include "app/recordmanager/recordform.h"
#include "app/recordmanager/statisticswindow.h"
#include "access/rules/session.h"
#include "dbtestmain.h"
#include "repairfixture.h"
#include "repairs/repairwindowdefs.h"
#include "repairs/rules/stock.h"
#include "repairs/rules/stockreconciliation.h"
#include "repairs/tdlgpjinfoxz.h"
#include "repairs/tfrmcltbxedit.h"
#include "repairs/tfrmcltbxgl.h"
#include "repairs/tfrmpjdepotgl.h"
#include "scriptedmessages.h"
#include "typing.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

using namespace repairfixture;

// The repair and store windows over the stock rules: a repair entered with
// parts from the picker takes them out of stock, deleting it gives them
// back, the picker tells same-code parts of two areas apart, the store's
// receive/return dialog refuses more than the stock, a part's change keeps
// its stock, and the stock statistics list each part on its own.
class TestRepairWindows : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aNewRepairTakesItsPartsFromStock();
    void deletingARepairGivesItsPartsBack();
    void aTypedPartCodeIsLookedUp_data();
    void aTypedPartCodeIsLookedUp();
    void aClerkTypesThePartsOfARepair();
    void thePickerOffersSameCodePartsOfOtherAreas();
    void theStoreReceivesAndReturns_data();
    void theStoreReceivesAndReturns();
    void changingAPartLeavesItsStock();
    void theStoreOffersItsKeysAndAsksBeforeLeaving();
    void aDeletedPartLeavesNoHistoryToItsSuccessor();
    void stockStatisticsListEachPart();

private:
    QSqlDatabase db() const { return m_db->db(); }
    // Runs work on the modal window of that class once it shows.
    static void whenOpens(const char *className, bool *opened, const std::function<void(QDialog *)> &work)
    {
        *opened = false;
        const QString name = QString::fromLatin1(className);
        // A zero timer runs once the event loop spins, which first happens inside the dialog's
        // exec after the click that opens it; so whenOpens must be called before that click. If
        // another modal widget, or none, is active then, the work is skipped and opened stays
        // false, which the test checks.
        QTimer::singleShot(0, [name, opened, work] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != name)
                return;
            *opened = true;
            work(dialog);
            // Rejecting a dialog the work left open ends its exec, so the test continues instead
            // of waiting on a modal window.
            if (dialog->isVisible())
                dialog->reject();
        });
    }
    template <typename T>
    static T *child(QObject *w, const char *name)
    {
        // Searches all descendants and returns null when no child has that object name.
        return w->findChild<T *>(QString::fromLatin1(name));
    }
    static void openNewRepair(TfrmCltBXedit &editor)
    {
        // Prepares the editor for a new repair on its own, without the list's tbNew path. Focus
        // goes to the parts grid so the key clicks of the test land there.
        editor.ApplyMode(RecordEditWindow::NewMode);
        QVERIFY(editor.LoadFields(false));
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.partsGrid()->setFocus();
    }
    // Moves the grid's cursor along its row with the arrow keys.
    static void moveToColumn(GridView *grid, const QString &field)
    {
        QTest::keyClick(grid, Qt::Key_Home);
        const int target = grid->columnOfField(field);
        // At most 20 steps, so a field missing from the grid fails the comparison below instead of
        // looping forever.
        for (int steps = 0; grid->currentIndex().column() != target && steps < 20; ++steps)
            QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->currentIndex().column(), target);
    }
    // Types into a cell of the current row as a clerk does (F2, the text,
    // Enter); no text: Enter on the cell as it is.
    static void typeIntoCell(QDialog *window, const QString &field, const QString &text)
    {
        // The parts grid is found by object name in the given window.
        GridView *grid = window->findChild<GridView *>(QStringLiteral("DBGridEh1"));
        moveToColumn(grid, field);
        if (text.isEmpty()) {
            QTest::keyClick(grid, Qt::Key_Return);
            return;
        }
        QTest::keyClick(grid, Qt::Key_F2);
        QWidget *input = window->focusWidget();
        // F2 must move focus into a cell editor; if focus stays on the grid, no editing started
        // and the typed text would go nowhere.
        QVERIFY(input && input != grid);
        // Ctrl+A selects the cell's current text, so the typed text replaces it rather than being
        // appended.
        QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(input, text);
        QTest::keyClick(input, Qt::Key_Return);
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TdmData> m_data;
    // Ids of the two parts with code X, in two areas, each with a stock of 10.
    int m_pipeA = 0;
    int m_pipeB = 0;
    // Id of part T in the same area as m_pipeA, with a stock of 5.
    int m_tap = 0;
};

void TestRepairWindows::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    m_data = std::make_unique<TdmData>();
    // Logged in before the parts are added, since the store saves them under the admin operator.
    Session::current().logIn(QStringLiteral("admin"));
    m_pipeA = addPart(db(), QStringLiteral("X"), QStringLiteral("阳光小区"), 10);
    m_pipeB = addPart(db(), QStringLiteral("X"), QStringLiteral("明月小区"), 10);
    m_tap = addPart(db(), QStringLiteral("T"), QStringLiteral("阳光小区"), 5);
    // A 0 from addPart means the store refused that part, and every test relies on all three.
    QVERIFY(m_pipeA > 0 && m_pipeB > 0 && m_tap > 0);
}

void TestRepairWindows::cleanup()
{
    Session::current().clear();
    // Released in reverse order of creation: the data module before the database.
    m_data.reset();
    m_db.reset();
}

void TestRepairWindows::aNewRepairTakesItsPartsFromStock()
{
    ScriptedMessages messages;
    TfrmCltBXGL list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    bool opened = false;
    bool picked = false;
    // Registered before the tbNew click below, so the work runs inside the editor's exec.
    whenOpens("TfrmCltBXedit", &opened, [&](QDialog *dialog) {
        auto *editor = static_cast<TfrmCltBXedit *>(dialog);
        QCOMPARE(editor->windowTitle(), QStringLiteral("住户报修记录 - 新增"));
        editor->form()->setValue(QStringLiteral("F_FZname"), QStringLiteral("张三"));
        editor->form()->setValue(QStringLiteral("F_XQname"), QStringLiteral("阳光小区"));
        editor->form()->setValue(QStringLiteral("F_fwPrice"), 50.0);
        // The picker: the part of 阳光小区 is added and leaves the list.
        whenOpens("TDLGpjInfoXZ", &picked, [&](QDialog *picker) {
            GridView *grid = static_cast<TDLGpjInfoXZ *>(picker)->grid();
            // All three parts are offered, including the same code X of the other area.
            QCOMPARE(grid->rowCount(), 3);
            grid->setCurrentRow(grid->findRow(QStringLiteral("F_ID"), m_pipeA));
            // OK adds the current part to the repair, and the picker drops it from its list,
            // leaving two rows.
            child<QPushButton>(picker, "btnOK")->click();
            QCOMPARE(grid->rowCount(), 2);
            QCOMPARE(grid->findRow(QStringLiteral("F_ID"), m_pipeA), -1);
        });
        child<QPushButton>(editor, "btnAdd")->click();
        QVERIFY(picked);
        QCOMPARE(editor->parts().rowCount(), 1);
        // Three of them, at the part's sale price.
        QAbstractItemModel *model = editor->partsGrid()->model();
        // Three units at the part's sale price of 10 give a parts total (F_wlPrice) of 30.
        QVERIFY(model->setData(model->index(0, editor->partsGrid()->columnOfField(QStringLiteral("F_amount"))), 3));
        QCOMPARE(editor->form()->value(QStringLiteral("F_wlPrice")).toDouble(), 30.0);
        child<QCheckBox>(editor, "CheckBox1")->setChecked(false);
        child<QPushButton>(editor, "Button1")->click();
        QVERIFY(!editor->isVisible());
    });
    list.button(QStringLiteral("tbNew"))->click();
    QVERIFY(opened);
    QCOMPARE(messages.texts(), QStringList());
    // 10 − 3 = 7 for the picked part, while the same code in the other area keeps its 10.
    QCOMPARE(stockOf(db(), m_pipeA), 7.0);
    QCOMPARE(stockOf(db(), m_pipeB), 10.0);
    QCOMPARE(list.recordCount(), 1);
    // The repair total 80 is the service fee 50 plus the parts 30.
    QCOMPARE(list.currentValue(QStringLiteral("F_totalprice")).toDouble(), 80.0);
    QCOMPARE(list.detailGrid()->grid()->rowCount(), 1);
    QCOMPARE(list.detailGrid()->grid()->value(0, QStringLiteral("F_PJid")).toInt(), m_pipeA);
    // Not repaired yet: the empty date.
    QSqlQuery q(db());
    QVERIFY(q.exec(QStringLiteral("select F_xfDate, F_code from t_ZHBX")) && q.next());
    QCOMPARE(q.value(0).toDate(), QDate(1900, 8, 14));
    // The first repair is given code 001.
    QCOMPARE(q.value(1).toString(), QStringLiteral("001"));
}

void TestRepairWindows::deletingARepairGivesItsPartsBack()
{
    // Uses 4 of the other area's X and all 5 of T, so T's stock drops to 0.
    QVERIFY(repairs::RepairRecords(db(), AreaScope())
                .create(repair(), {use(m_pipeB, QStringLiteral("X"), 4), use(m_tap, QStringLiteral("T"), 5)})
                .isDone());
    QCOMPARE(stockOf(db(), m_tap), 0.0);
    ScriptedMessages messages;
    TfrmCltBXGL list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // The detail grid shows the current repair's two parts.
    QCOMPARE(list.detailGrid()->grid()->rowCount(), 2);
    // A double click on a part opens the repair, as on the repair itself.
    bool opened = false;
    whenOpens("TfrmCltBXedit", &opened, [](QDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("住户报修记录 - 修改"));
    });
    GridView *parts = list.detailGrid()->grid();
    const QPoint onPart = parts->visualRect(parts->model()->index(0, 0)).center();
    // The press of a double click, then the second click (mouseDClick sends only that).
    QTest::mouseClick(parts->viewport(), Qt::LeftButton, {}, onPart);
    QTest::mouseDClick(parts->viewport(), Qt::LeftButton, {}, onPart);
    QVERIFY(opened);
    // The first deletion is answered No and the repair stays. The second, with no answer queued,
    // goes ahead with the same question.
    messages.answerNext(AnswerNo);
    list.button(QStringLiteral("tbDel"))->click();
    QCOMPARE(list.recordCount(), 1);
    list.button(QStringLiteral("tbDel"))->click();
    QCOMPARE(messages.texts(), (QStringList{"真的要删除当前报修单号为001报修记录吗？", "真的要删除当前报修单号为001报修记录吗？"}));
    QCOMPARE(list.recordCount(), 0);
    // Deleting gives the parts back: B returns to 6 + 4 = 10 and T to 0 + 5 = 5, while A was never
    // used.
    QCOMPARE(stockOf(db(), m_pipeA), 10.0);
    QCOMPARE(stockOf(db(), m_pipeB), 10.0);
    QCOMPARE(stockOf(db(), m_tap), 5.0);
}

void TestRepairWindows::aTypedPartCodeIsLookedUp_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");        // of the row afterwards; empty: no row
    QTest::addColumn<bool>("pickerOpens");
    QTest::addColumn<QStringList>("messages");
    // Lowercase "t" still finds part T. X exists in two areas, so the picker opens to choose. Q is
    // unknown, so a message shows and no part is entered.
    QTest::newRow("one part") << "t" << "配件T" << false << QStringList();
    QTest::newRow("one code in two areas") << "X" << QString() << true << QStringList();
    QTest::newRow("no such part") << "Q" << QString() << false
                                  << QStringList{QStringLiteral("配件编号 \"Q\" 不存在，请检查输入？")};
}

// Down on the empty parts list opens a row; the code is typed into its
// first cell and Enter looks it up.
void TestRepairWindows::aTypedPartCodeIsLookedUp()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(bool, pickerOpens);
    QFETCH(QStringList, messages);
    ScriptedMessages shown;
    TfrmCltBXGL list;
    TfrmCltBXedit editor(RepairWindowDefs::repairEditor(), &list);
    openNewRepair(editor);
    GridView *grid = editor.partsGrid();
    // Down on the empty parts list adds a row, with the cursor on the code column.
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->currentIndex().column(), grid->columnOfField(QStringLiteral("F_PJcode")));
    bool picked = false;
    whenOpens("TDLGpjInfoXZ", &picked, [](QDialog *) {});
    typeIntoCell(&editor, QStringLiteral("F_PJcode"), typed);
    QCOMPARE(picked, pickerOpens);
    QCOMPARE(shown.texts(), messages);
    if (name.isEmpty()) {
        // After the picker is rejected the row is gone (0 rows); an unknown code leaves its row (1
        // row).
        QCOMPARE(editor.parts().rowCount(), pickerOpens ? 0 : 1);
        return;
    }
    QCOMPARE(editor.parts().value(0, QStringLiteral("F_PJname")).toString(), name);
    QCOMPARE(editor.parts().value(0, QStringLiteral("F_PJid")).toInt(), m_tap);
    // A found part enters with one unit at its sale price of 10, giving a total of 10.
    QCOMPARE(editor.parts().value(0, QStringLiteral("F_amount")).toDouble(), 1.0);
    QCOMPARE(editor.parts().value(0, QStringLiteral("F_totalprice")).toDouble(), 10.0);
}

// A clerk types a code, its quantity and an agreed price; Enter on the
// code again looks nothing up (the price stays), a pick list gives the
// brand, and the saved repair takes the quantity from stock.
void TestRepairWindows::aClerkTypesThePartsOfARepair()
{
    ScriptedMessages shown;
    TfrmCltBXGL list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSqlQuery q(db());
    // Adds a brand to the 'pinpai' pick list, which the brand cell later offers.
    QVERIFY(q.exec(QStringLiteral("insert into t_code(F_type,F_name) values('pinpai','百灵')")));
    bool opened = false;
    whenOpens("TfrmCltBXedit", &opened, [&](QDialog *dialog) {
        auto *editor = static_cast<TfrmCltBXedit *>(dialog);
        typeText(child<QLineEdit>(editor, "edtFZname"), QStringLiteral("张三"));
        GridView *grid = editor->partsGrid();
        grid->setFocus();
        // Insert adds a new parts row to type into.
        QTest::keyClick(grid, Qt::Key_Insert);
        bool picked = false;
        whenOpens("TDLGpjInfoXZ", &picked, [](QDialog *) {});
        // Code T, two units at an agreed price of 8, so the total is 16.
        typeIntoCell(editor, QStringLiteral("F_PJcode"), QStringLiteral("T"));
        typeIntoCell(editor, QStringLiteral("F_amount"), QStringLiteral("2"));
        typeIntoCell(editor, QStringLiteral("F_price"), QStringLiteral("8"));
        // Enter on the unchanged code cell must not look the part up again. A lookup would reset
        // the price to the sale price or open the picker.
        typeIntoCell(editor, QStringLiteral("F_PJcode"), QString());
        QVERIFY(!picked);
        // Esc while typing drops the typing, and the window stays.
        moveToColumn(grid, QStringLiteral("F_amount"));
        QTest::keyClick(grid, Qt::Key_F2);
        QTest::keyClicks(editor->focusWidget(), QStringLiteral("9"));
        // Escape during editing drops the typed 9, so the amount stays 2 and the total 16.
        QTest::keyClick(editor->focusWidget(), Qt::Key_Escape);
        QVERIFY(editor->isVisible());
        QVERIFY(!grid->isTyping());
        QCOMPARE(editor->parts().value(0, QStringLiteral("F_amount")).toDouble(), 2.0);
        QCOMPARE(editor->parts().value(0, QStringLiteral("F_price")).toDouble(), 8.0);
        QCOMPARE(editor->parts().value(0, QStringLiteral("F_totalprice")).toDouble(), 16.0);
        moveToColumn(grid, QStringLiteral("F_pinpai"));
        QTest::keyClick(grid, Qt::Key_F2);
        QWidget *input = editor->focusWidget();
        QVERIFY(input);
        // The cell editor that takes focus is either the combo box itself or a child of it, so
        // both are checked.
        auto *brands = qobject_cast<QComboBox *>(input) ? qobject_cast<QComboBox *>(input)
                                                        : qobject_cast<QComboBox *>(input->parentWidget());
        QVERIFY(brands);
        // An index above 0 means another entry precedes the brand in the list.
        QVERIFY(brands->findText(QStringLiteral("百灵")) > 0);
        typeText(input, QStringLiteral("百灵"));
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(editor->parts().value(0, QStringLiteral("F_pinpai")).toString(), QStringLiteral("百灵"));
        // An empty row is not followed by another; a row left without a code is dropped.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->rowCount(), 2);
        child<QCheckBox>(editor, "CheckBox1")->setChecked(false);
        child<QPushButton>(editor, "Button1")->click();
        QVERIFY(!editor->isVisible());
    });
    list.button(QStringLiteral("tbNew"))->click();
    QVERIFY(opened);
    QCOMPARE(shown.texts(), QStringList());
    // 5 − 2 = 3 units of T are left.
    QCOMPARE(stockOf(db(), m_tap), 3.0);
    QCOMPARE(list.detailGrid()->grid()->rowCount(), 1);
    // The parts total uses the agreed price: 2 × 8 = 16, not the sale price of 10.
    QCOMPARE(list.currentValue(QStringLiteral("F_wlPrice")).toDouble(), 16.0);
}

void TestRepairWindows::thePickerOffersSameCodePartsOfOtherAreas()
{
    // The ids passed in are left out of the list, so 2 of the 3 parts remain, including the same
    // code of the other area.
    TDLGpjInfoXZ picker({m_pipeA});
    picker.RunQuery();
    GridView *grid = picker.grid();
    QCOMPARE(grid->rowCount(), 2);
    QVERIFY(grid->findRow(QStringLiteral("F_ID"), m_pipeB) >= 0);
    // The search narrows by code (from its start) or name (anywhere).
    child<QLineEdit>(&picker, "edtQryCode")->setText(QStringLiteral("x"));
    QCOMPARE(grid->rowCount(), 1);
    // The name is matched as well, so part T's name finds T alone.
    child<QLineEdit>(&picker, "edtQryCode")->setText(QStringLiteral("配件T"));
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->value(0, QStringLiteral("F_ID")).toInt(), m_tap);
    // A search the database cannot answer says so and keeps what was listed.
    ScriptedMessages shown;
    QSqlQuery q(db());
    // Renaming the table makes the next search fail inside the picker. The table is renamed back
    // at the end.
    QVERIFY(q.exec(QStringLiteral("alter table T_PJinfo rename to T_PJinfo_away")));
    child<QLineEdit>(&picker, "edtQryCode")->setText(QString());
    QCOMPARE(shown.texts(), QStringList{QStringLiteral("打开操作失败，请检查数据连接... ")});
    QCOMPARE(grid->rowCount(), 1);
    QVERIFY(q.exec(QStringLiteral("alter table T_PJinfo_away rename to T_PJinfo")));
}

void TestRepairWindows::theStoreReceivesAndReturns_data()
{
    QTest::addColumn<bool>("isReturn");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("stock");
    QTest::addColumn<QStringList>("messages");
    // T starts at 5. Receiving 5 gives 10 and returning 5 gives 0. Returning 6 exceeds the stock,
    // so the shortage message shows and the stock stays 5.
    QTest::newRow("receive") << false << 5.0 << 10.0 << QStringList();
    QTest::newRow("return all") << true << 5.0 << 0.0 << QStringList();
    QTest::newRow("return more than the stock") << true << 6.0 << 5.0 << QStringList{repairs::Stock::shortageMessage()};
}

void TestRepairWindows::theStoreReceivesAndReturns()
{
    QFETCH(bool, isReturn);
    QFETCH(double, quantity);
    QFETCH(double, stock);
    QFETCH(QStringList, messages);
    ScriptedMessages shown;
    TfrmPJdepotGL store;
    store.show();
    QVERIFY(QTest::qWaitForWindowExposed(&store));
    QCOMPARE(store.recordCount(), 3);
    child<QLineEdit>(&store, "edtQryCode")->setText(QStringLiteral("配件T"));
    QCOMPARE(store.recordCount(), 1);
    // A successful move adds exactly one journal row and a refused one adds none.
    const int journal = count(db(), QStringLiteral("T_pjJHrec"));
    bool opened = false;
    whenOpens("TDLGpjDepotJTH", &opened, [&](QDialog *dialog) {
        // The dialog opens showing T's current stock of 5.
        QCOMPARE(child<QLineEdit>(dialog, "edtAmount")->text(), QStringLiteral("5"));
        const QList<QRadioButton *> choices = dialog->findChildren<QRadioButton *>();
        (isReturn ? choices.at(1) : choices.at(0))->setChecked(true);
        child<NumberEdit>(dialog, "rceAddAmount")->setValue(quantity);
        child<QPushButton>(dialog, "Button1")->click();
        // A refused move keeps the dialog open; whenOpens then rejects it.
        QCOMPARE(dialog->isVisible(), !messages.isEmpty());
    });
    QTest::keyClick(&store, Qt::Key_F5);
    QVERIFY(opened);
    QCOMPARE(shown.texts(), messages);
    QCOMPARE(stockOf(db(), m_tap), stock);
    QCOMPARE(count(db(), QStringLiteral("T_pjJHrec")), journal + (messages.isEmpty() ? 1 : 0));
    // The store grid shows the new stock of the current part after the dialog.
    QCOMPARE(store.currentValue(QStringLiteral("F_amount")).toDouble(), stock);

    // Escape asks before the store closes.
    shown.answerNext(AnswerNo);
    QTest::keyClick(&store, Qt::Key_Escape);
    QVERIFY(store.isVisible());
    // The answer No keeps the store open. The second Escape, with no answer queued, closes it.
    QCOMPARE(shown.last().text, QStringLiteral("真的要退 \"库存配件管理\" 操作界面吗？"));
    QTest::keyClick(&store, Qt::Key_Escape);
    QVERIFY(!store.isVisible());
}

void TestRepairWindows::changingAPartLeavesItsStock()
{
    ScriptedMessages shown;
    TfrmPJdepotGL store;
    store.show();
    QVERIFY(QTest::qWaitForWindowExposed(&store));
    store.grid()->setCurrentRow(store.grid()->findRow(QStringLiteral("F_ID"), m_tap));
    bool opened = false;
    whenOpens("TfrmPJdepotEdit", &opened, [&](QDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("配件资料 - 修改"));
        // The stock cannot be edited in the part window.
        QVERIFY(child<NumberEdit>(dialog, "rceAmount")->isReadOnly());
        // Another workstation receives goods of the part meanwhile.
        QVERIFY(repairs::PartStore(m_db->openAnotherConnection(QStringLiteral("other")), AreaScope())
                    .move({m_tap, false, 7, QString(), kToday}, QStringLiteral("clerk"))
                    .isDone());
        child<NumberEdit>(dialog, "ceprice1")->setValue(33);
        child<QPushButton>(dialog, "Button1")->click();
        QVERIFY(!dialog->isVisible());
    });
    child<QToolButton>(&store, "sbEditGood")->click();
    QVERIFY(opened);
    // Removed only after the editor closed, when the connection is no longer needed.
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    QCOMPARE(shown.texts(), QStringList());
    // Saving the price change did not write the stale stock back: 5 + 7 = 12.
    QCOMPARE(stockOf(db(), m_tap), 12.0);
    QCOMPARE(number(db(), QStringLiteral("select F_price1 from T_PJinfo where F_ID = :id"), {{QStringLiteral(":id"), m_tap}}),
             33.0);
}

void TestRepairWindows::theStoreOffersItsKeysAndAsksBeforeLeaving()
{
    ScriptedMessages shown;
    TfrmPJdepotGL store;
    store.show();
    QVERIFY(QTest::qWaitForWindowExposed(&store));
    QStringList menu;
    // Lists the grid's context menu, with separators shown as "-".
    for (const QAction *action : store.grid()->actions())
        menu << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(menu, (QStringList{"配件进退货(F5)", "-", "添加配件(F2)", "修改配件(F3)", "删除配件(F4)", "-",
                                "显示字段列表", "保存当前设置"}));

    // Esc in the part window and in the receive/return dialog asks first.
    const QList<QPair<Qt::Key, QString>> dialogs{{Qt::Key_F2, QStringLiteral("配件资料 - 新增")},
                                                 {Qt::Key_F5, QStringLiteral("配件进 (退) 货")}};
    // Each key opens one dialog: the first Escape is answered No, the second closes it.
    for (const auto &[key, caption] : dialogs) {
        bool opened = false;
        whenOpens(key == Qt::Key_F2 ? "TfrmPJdepotEdit" : "TDLGpjDepotJTH", &opened, [&](QDialog *dialog) {
            shown.answerNext(AnswerNo);
            QTest::keyClick(dialog, Qt::Key_Escape);
            QVERIFY(dialog->isVisible());
            QCOMPARE(shown.last().text, QStringLiteral("真的要退 \"%1\" 操作界面吗？").arg(caption));
            QTest::keyClick(dialog, Qt::Key_Escape);
            QVERIFY(!dialog->isVisible());
        });
        QTest::keyClick(&store, key);
        QVERIFY(opened);
    }
    // Two questions per dialog, so four messages in all.
    QCOMPARE(shown.texts().size(), 4);
}

// The journal goes with its part: a new part given the same code and area
// starts with its own stock alone.
void TestRepairWindows::aDeletedPartLeavesNoHistoryToItsSuccessor()
{
    // Receiving 3 more gives T journal history beyond its opening stock.
    QVERIFY(repairs::PartStore(db(), AreaScope()).move({m_tap, false, 3, QString(), kToday}, QStringLiteral("c")).isDone());
    {
        ScriptedMessages shown;
        TfrmPJdepotGL store;
        store.show();
        QVERIFY(QTest::qWaitForWindowExposed(&store));
        store.grid()->setCurrentRow(store.grid()->findRow(QStringLiteral("F_ID"), m_tap));
        // F4 asks for confirmation and deletes T, leaving two parts.
        QTest::keyClick(&store, Qt::Key_F4);
        QCOMPARE(shown.texts(), QStringList{QStringLiteral("真的要删除当前配件 \"配件T\"？")});
        QCOMPARE(store.recordCount(), 2);
    }
    // A new part with T's code and area, starting with 2.
    const int successor = addPart(db(), QStringLiteral("T"), QStringLiteral("阳光小区"), 2);
    QVERIFY(successor > 0);
    QStringList problems;
    QString error;
    // The reconciliation finds no mismatch between stock and journal after the delete and re-add.
    QVERIFY2(repairs::StockReconciliation::check(db(), &problems, &error), qPrintable(error));
    QCOMPARE(problems, QStringList());
    StatisticsWindow window(RepairWindowDefs::stockStatistics());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.query();
    const int row = window.grid()->findRow(QStringLiteral("F_ID"), successor);
    QVERIFY(row >= 0);
    QCOMPARE(window.grid()->value(row, QStringLiteral("F_amount")).toDouble(), 2.0);
    // The successor shows 2 in stock and 0 entered: the 3 received for the deleted part are not
    // counted for it.
    QCOMPARE(window.grid()->value(row, QStringLiteral("F_enter")).toDouble(), 0.0);
}

void TestRepairWindows::stockStatisticsListEachPart()
{
    // Uses 4 of A in a repair, so A's row shows that as sold.
    QVERIFY(repairs::RepairRecords(db(), AreaScope()).create(repair(), {use(m_pipeA, QStringLiteral("X"), 4)}).isDone());
    StatisticsWindow window(RepairWindowDefs::stockStatistics());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Shown at once, without "查询".
    QCOMPARE(window.recordCount(), 3);
    GridView *grid = window.grid();
    // Quantities moved are shown as totals.
    for (const char *field : {"F_enter", "F_out", "F_sale"})
        QCOMPARE(grid->columns().at(grid->columnOfField(QString::fromLatin1(field))).displayFormat, dmData().TotalFormat());
    // Parts are found by id, since A and B share code X and must appear as separate rows.
    const int a = grid->findRow(QStringLiteral("F_ID"), m_pipeA);
    QCOMPARE(grid->value(a, QStringLiteral("F_code")).toString(), QStringLiteral("X"));
    QCOMPARE(grid->value(a, QStringLiteral("F_sale")).toDouble(), 4.0);
    const int b = grid->findRow(QStringLiteral("F_ID"), m_pipeB);
    // B, with the same code as A, shows nothing sold, so the statistics are kept per part and not
    // per code.
    QCOMPARE(grid->value(b, QStringLiteral("F_sale")).toDouble(), 0.0);
    auto *name = window.findChild<QLineEdit *>(QStringLiteral("edtPJname"));
    QVERIFY(name);
    // A name filter followed by a query narrows the list to part T alone.
    name->setText(QStringLiteral("配件T"));
    window.query();
    QCOMPARE(window.recordCount(), 1);
}

VEL_DB_TEST_MAIN(TestRepairWindows)
#include "tst_repairwindows.moc"
