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
#include "repairs/tdlgpjinfoxz.h"
#include "repairs/tfrmcltbxedit.h"
#include "repairs/tfrmcltbxgl.h"
#include "repairs/tfrmpjdepotgl.h"
#include "scriptedmessages.h"

#include <QApplication>
#include <QCheckBox>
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
    void thePickerOffersSameCodePartsOfOtherAreas();
    void theStoreReceivesAndReturns_data();
    void theStoreReceivesAndReturns();
    void changingAPartLeavesItsStock();
    void stockStatisticsListEachPart();

private:
    QSqlDatabase db() const { return m_db->db(); }
    // Runs work on the modal window of that class once it shows.
    static void whenOpens(const char *className, bool *opened, const std::function<void(QDialog *)> &work)
    {
        *opened = false;
        const QString name = QString::fromLatin1(className);
        QTimer::singleShot(0, [name, opened, work] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != name)
                return;
            *opened = true;
            work(dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
    }
    template <typename T>
    static T *child(QObject *w, const char *name)
    {
        return w->findChild<T *>(QString::fromLatin1(name));
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TdmData> m_data;
    int m_pipeA = 0;
    int m_pipeB = 0;
    int m_tap = 0;
};

void TestRepairWindows::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    m_data = std::make_unique<TdmData>();
    Session::current().logIn(QStringLiteral("admin"));
    m_pipeA = addPart(db(), QStringLiteral("X"), QStringLiteral("阳光小区"), 10);
    m_pipeB = addPart(db(), QStringLiteral("X"), QStringLiteral("明月小区"), 10);
    m_tap = addPart(db(), QStringLiteral("T"), QStringLiteral("阳光小区"), 5);
    QVERIFY(m_pipeA > 0 && m_pipeB > 0 && m_tap > 0);
}

void TestRepairWindows::cleanup()
{
    Session::current().clear();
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
    whenOpens("TfrmCltBXedit", &opened, [&](QDialog *dialog) {
        auto *editor = static_cast<TfrmCltBXedit *>(dialog);
        QCOMPARE(editor->windowTitle(), QStringLiteral("住户报修记录 - 新增"));
        editor->form()->setValue(QStringLiteral("F_FZname"), QStringLiteral("张三"));
        editor->form()->setValue(QStringLiteral("F_XQname"), QStringLiteral("阳光小区"));
        editor->form()->setValue(QStringLiteral("F_fwPrice"), 50.0);
        // The picker: the part of 阳光小区 is added and leaves the list.
        whenOpens("TDLGpjInfoXZ", &picked, [&](QDialog *picker) {
            GridView *grid = static_cast<TDLGpjInfoXZ *>(picker)->grid();
            QCOMPARE(grid->rowCount(), 3);
            grid->setCurrentRow(grid->findRow(QStringLiteral("F_ID"), m_pipeA));
            child<QPushButton>(picker, "btnOK")->click();
            QCOMPARE(grid->rowCount(), 2);
            QCOMPARE(grid->findRow(QStringLiteral("F_ID"), m_pipeA), -1);
        });
        child<QPushButton>(editor, "btnAdd")->click();
        QVERIFY(picked);
        QCOMPARE(editor->parts().rowCount(), 1);
        // Three of them, at the part's sale price.
        QAbstractItemModel *model = editor->partsGrid()->model();
        QVERIFY(model->setData(model->index(0, editor->partsGrid()->columnOfField(QStringLiteral("F_amount"))), 3));
        QCOMPARE(editor->form()->value(QStringLiteral("F_wlPrice")).toDouble(), 30.0);
        child<QCheckBox>(editor, "CheckBox1")->setChecked(false);
        child<QPushButton>(editor, "Button1")->click();
        QVERIFY(!editor->isVisible());
    });
    list.button(QStringLiteral("tbNew"))->click();
    QVERIFY(opened);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(stockOf(db(), m_pipeA), 7.0);
    QCOMPARE(stockOf(db(), m_pipeB), 10.0);
    QCOMPARE(list.recordCount(), 1);
    QCOMPARE(list.currentValue(QStringLiteral("F_totalprice")).toDouble(), 80.0);
    QCOMPARE(list.detailGrid()->grid()->rowCount(), 1);
    QCOMPARE(list.detailGrid()->grid()->value(0, QStringLiteral("F_PJid")).toInt(), m_pipeA);
    // Not repaired yet: the empty date.
    QSqlQuery q(db());
    QVERIFY(q.exec(QStringLiteral("select F_xfDate, F_code from t_ZHBX")) && q.next());
    QCOMPARE(q.value(0).toDate(), QDate(1900, 8, 14));
    QCOMPARE(q.value(1).toString(), QStringLiteral("001"));
}

void TestRepairWindows::deletingARepairGivesItsPartsBack()
{
    QVERIFY(repairs::RepairRecords(db(), AreaScope())
                .create(repair(), {use(m_pipeB, QStringLiteral("X"), 4), use(m_tap, QStringLiteral("T"), 5)})
                .isDone());
    QCOMPARE(stockOf(db(), m_tap), 0.0);
    ScriptedMessages messages;
    TfrmCltBXGL list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(list.detailGrid()->grid()->rowCount(), 2);
    messages.answerNext(AnswerNo);
    list.button(QStringLiteral("tbDel"))->click();
    QCOMPARE(list.recordCount(), 1);
    list.button(QStringLiteral("tbDel"))->click();
    QCOMPARE(messages.texts(), (QStringList{"真的要删除当前报修单号为001报修记录吗？", "真的要删除当前报修单号为001报修记录吗？"}));
    QCOMPARE(list.recordCount(), 0);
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
    QTest::newRow("one part") << "t" << "配件T" << false << QStringList();
    QTest::newRow("one code in two areas") << "X" << QString() << true << QStringList();
    QTest::newRow("no such part") << "Q" << QString() << false
                                  << QStringList{QStringLiteral("配件编号 \"Q\" 不存在，请检查输入？")};
}

void TestRepairWindows::aTypedPartCodeIsLookedUp()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(bool, pickerOpens);
    QFETCH(QStringList, messages);
    ScriptedMessages shown;
    TfrmCltBXGL list;
    TfrmCltBXedit editor(RepairWindowDefs::repairEditor(), &list);
    editor.ApplyMode(RecordEditWindow::NewMode);
    QVERIFY(editor.LoadFields(false));
    const int row = editor.parts().appendRow({{QStringLiteral("F_PJcode"), typed}});
    bool picked = false;
    whenOpens("TDLGpjInfoXZ", &picked, [](QDialog *) {});
    editor.lookUpPartCode(row);
    QCOMPARE(picked, pickerOpens);
    QCOMPARE(shown.texts(), messages);
    if (name.isEmpty()) {
        QCOMPARE(editor.parts().rowCount(), pickerOpens ? 0 : 1);
        return;
    }
    QCOMPARE(editor.parts().value(row, QStringLiteral("F_PJname")).toString(), name);
    QCOMPARE(editor.parts().value(row, QStringLiteral("F_PJid")).toInt(), m_tap);
    QCOMPARE(editor.parts().value(row, QStringLiteral("F_amount")).toDouble(), 1.0);
    QCOMPARE(editor.parts().value(row, QStringLiteral("F_totalprice")).toDouble(), 10.0);
}

void TestRepairWindows::thePickerOffersSameCodePartsOfOtherAreas()
{
    TDLGpjInfoXZ picker({m_pipeA});
    picker.RunQuery();
    GridView *grid = picker.grid();
    QCOMPARE(grid->rowCount(), 2);
    QVERIFY(grid->findRow(QStringLiteral("F_ID"), m_pipeB) >= 0);
    // The search narrows by code (from its start) or name (anywhere).
    child<QLineEdit>(&picker, "edtQryCode")->setText(QStringLiteral("x"));
    QCOMPARE(grid->rowCount(), 1);
    child<QLineEdit>(&picker, "edtQryCode")->setText(QStringLiteral("配件T"));
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->value(0, QStringLiteral("F_ID")).toInt(), m_tap);
}

void TestRepairWindows::theStoreReceivesAndReturns_data()
{
    QTest::addColumn<bool>("isReturn");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("stock");
    QTest::addColumn<QStringList>("messages");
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
    const int journal = count(db(), QStringLiteral("T_pjJHrec"));
    bool opened = false;
    whenOpens("TDLGpjDepotJTH", &opened, [&](QDialog *dialog) {
        QCOMPARE(child<QLineEdit>(dialog, "edtAmount")->text(), QStringLiteral("5"));
        const QList<QRadioButton *> choices = dialog->findChildren<QRadioButton *>();
        (isReturn ? choices.at(1) : choices.at(0))->setChecked(true);
        child<NumberEdit>(dialog, "rceAddAmount")->setValue(quantity);
        child<QPushButton>(dialog, "Button1")->click();
        QCOMPARE(dialog->isVisible(), !messages.isEmpty());
    });
    QTest::keyClick(&store, Qt::Key_F5);
    QVERIFY(opened);
    QCOMPARE(shown.texts(), messages);
    QCOMPARE(stockOf(db(), m_tap), stock);
    QCOMPARE(count(db(), QStringLiteral("T_pjJHrec")), journal + (messages.isEmpty() ? 1 : 0));
    QCOMPARE(store.currentValue(QStringLiteral("F_amount")).toDouble(), stock);

    // Escape asks before the store closes.
    shown.answerNext(AnswerNo);
    QTest::keyClick(&store, Qt::Key_Escape);
    QVERIFY(store.isVisible());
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
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    QCOMPARE(shown.texts(), QStringList());
    QCOMPARE(stockOf(db(), m_tap), 12.0);
    QCOMPARE(number(db(), QStringLiteral("select F_price1 from T_PJinfo where F_ID = :id"), {{QStringLiteral(":id"), m_tap}}),
             33.0);
}

void TestRepairWindows::stockStatisticsListEachPart()
{
    QVERIFY(repairs::RepairRecords(db(), AreaScope()).create(repair(), {use(m_pipeA, QStringLiteral("X"), 4)}).isDone());
    StatisticsWindow window(RepairWindowDefs::stockStatistics());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.query();
    QCOMPARE(window.recordCount(), 3);
    GridView *grid = window.grid();
    const int a = grid->findRow(QStringLiteral("F_ID"), m_pipeA);
    QCOMPARE(grid->value(a, QStringLiteral("F_code")).toString(), QStringLiteral("X"));
    QCOMPARE(grid->value(a, QStringLiteral("F_sale")).toDouble(), 4.0);
    const int b = grid->findRow(QStringLiteral("F_ID"), m_pipeB);
    QCOMPARE(grid->value(b, QStringLiteral("F_sale")).toDouble(), 0.0);
    auto *name = window.findChild<QLineEdit *>(QStringLiteral("edtPJname"));
    QVERIFY(name);
    name->setText(QStringLiteral("配件T"));
    window.query();
    QCOMPARE(window.recordCount(), 1);
}

VEL_DB_TEST_MAIN(TestRepairWindows)
#include "tst_repairwindows.moc"
