/*
 * Drives the prepayment list window and its edit dialog against a fresh test database. init
 * creates the database, a session, one area and house 101, whose id is kept in m_house. move
 * writes movement rows straight into T_YSKrec for that house, and Window shows a list window over
 * them. Edit dialogs opened from the list are driven inside whenOpens callbacks, while
 * ScriptedMessages captures message boxes so their texts, captions and kinds can be compared.
 * balance reads the account through PrepaymentAccounts, independently of what the grid displays.
 */
#include "../estate/estatefixture.h"
#include "../estate/estatesession.h"
#include "../estate/estatewindowhelpers.h"
#include "app/datamodule.h"
#include "app/grid/gridcelldelegate.h"
#include "app/grid/gridmodel.h"
#include "app/grid/gridview.h"
#include "app/recordmanager/filterbar.h"
#include "app/recordmanager/inputs/tickdateedit.h"
#include "app/recordmanager/numberedit.h"
#include "app/recordmanager/valuelistpanel.h"
#include "collection/prepayments/tfrmwyyskedit.h"
#include "collection/prepayments/tfrmwyyskgl.h"
#include "collection/rules/prepaymentaccounts.h"
#include "dbtestmain.h"
#include "scriptedmessages.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>

using namespace estatefixture;
using estatewindows::input;
using estatewindows::whenOpens;

// The prepayment list and its edit window: signed amounts, red
// withdrawals, the balance in the footer, the household found by its room
// number, and saves and deletes that never overdraw an account.
class TestPrepaymentWindows : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void withdrawalsShowNegativeAndRedAndTheFooterIsTheBalance();
    void theValueListAndTheDatesNarrowTheList();
    void aPaymentsWithdrawalIsEditedUnsigned();
    void theWindowRefusesWhatWouldOverdraw_data();
    void theWindowRefusesWhatWouldOverdraw();
    void incompleteMovementsAreRefused_data();
    void incompleteMovementsAreRefused();
    void aRoomNumberFindsItsHouseOrOpensThePicker_data();
    void aRoomNumberFindsItsHouseOrOpensThePicker();
    void aRoomNumberFindsOnlySoldHousesOfHisAreas_data();
    void aRoomNumberFindsOnlySoldHousesOfHisAreas();
    void continuousAddKeepsTheWindowOpen();
    void deletingAsksAndKeepsTheBalance();
    void aRestrictedOperatorSeesOnlyHisAreas();

private:
    // Shows a new movement's window, types the room number and presses
    // Enter as a clerk would; true when the house picker came up.
    static bool enterRoom(TfrmWYyskEdit &editor, const QString &room, QLineEdit **roomInput);

    // Members are built in declaration order, so the data module exists before the list window is
    // created and is destroyed after it.
    struct Window {
        TdmData data;
        TfrmWYyskGL window;
        Window()
        {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        // Reads F_price row by row in the grid's display order, so withdrawals come back with the
        // sign the grid gives them.
        QList<double> amounts() const
        {
            QList<double> out;
            for (int r = 0; r < window.grid()->rowCount(); ++r)
                out << window.grid()->value(r, QStringLiteral("F_price")).toDouble();
            return out;
        }
        // Matches the field name without regard to case and returns -1 when no column shows that
        // field.
        int columnOf(const char *field) const
        {
            const GridColumns &columns = window.grid()->gridModel()->columns();
            for (int c = 0; c < columns.size(); ++c)
                if (columns.at(c).fieldName.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                    return c;
            return -1;
        }
        // The name must be that of an existing tool button of the list window.
        void click(const char *name) { window.findChild<QToolButton *>(QString::fromLatin1(name))->click(); }
    };

    // A movement as the rules store it.
    int move(double amount, bool withdrawal, const QDate &date = QDate::currentDate(),
             const QString &memo = QString(), const QString &voucher = QStringLiteral("V1"));
    // The result of balance is dereferenced, so it must hold a value for m_house.
    double balance() const { return collection::PrepaymentAccounts::balance(QSqlDatabase::database(), m_house)->toDouble(); }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<EstateSession> m_session;
    int m_house = 0;
};

void TestPrepaymentWindows::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    m_session = std::make_unique<EstateSession>();
    addArea(QStringLiteral("阳光小区"));
    // The house is 101 in building 1幢 with owner 张三, and every movement written by move belongs to
    // it.
    m_house = addHouse(QStringLiteral("阳光小区"), QStringLiteral("1幢"), QStringLiteral("101"), QStringLiteral("已入住"),
                       {{QStringLiteral("F_FZname"), QStringLiteral("张三")}});
}

void TestPrepaymentWindows::cleanup()
{
    // The session is released before the database it works on.
    m_session.reset();
    m_db.reset();
}

int TestPrepaymentWindows::move(double amount, bool withdrawal, const QDate &date, const QString &memo,
                                const QString &voucher)
{
    // F_price is stored unsigned, and only F_operFlag marks a withdrawal: -1 for a withdrawal, 1
    // for a deposit. By default the movement is dated today and carries voucher V1.
    return insertRow(QStringLiteral("T_YSKrec"), {{QStringLiteral("F_mainID"), m_house},
                                                  {QStringLiteral("F_XQname"), QStringLiteral("阳光小区")},
                                                  {QStringLiteral("F_LDcode"), QStringLiteral("1幢")},
                                                  {QStringLiteral("F_FZcode"), QStringLiteral("101")},
                                                  {QStringLiteral("F_FZname"), QStringLiteral("张三")},
                                                  {QStringLiteral("F_SFdate"), date},
                                                  {QStringLiteral("F_editDate"), date},
                                                  {QStringLiteral("F_billCode"), voucher},
                                                  {QStringLiteral("F_price"), amount},
                                                  {QStringLiteral("F_empName"), QStringLiteral("小李")},
                                                  {QStringLiteral("F_memo1"), memo},
                                                  {QStringLiteral("F_operFlag"), withdrawal ? -1 : 1}});
}

void TestPrepaymentWindows::withdrawalsShowNegativeAndRedAndTheFooterIsTheBalance()
{
    move(100, false);
    move(30, true);
    Window w;
    // The stored 30 is shown as -30 because its flag is -1.
    QCOMPARE(w.amounts(), (QList<double>{100, -30}));
    GridView *grid = w.window.grid();
    QCOMPARE(grid->value(0, QStringLiteral("F_operFlag")).toString(), QStringLiteral("收款"));
    QCOMPARE(grid->value(1, QStringLiteral("F_operFlag")).toString(), QStringLiteral("支取"));
    auto *cells = qobject_cast<GridCellDelegate *>(grid->itemDelegate());
    QVERIFY(cells);
    const int amount = w.columnOf("F_price");
    QVERIFY(amount >= 0);
    // Only the withdrawal's amount cell is painted red.
    QCOMPARE(cells->styled(grid->model()->index(1, amount)).palette.color(QPalette::Text), QColor(Qt::red));
    QVERIFY(cells->styled(grid->model()->index(0, amount)).palette.color(QPalette::Text) != QColor(Qt::red));
    // The footer shows the balance in the money format ("￥70.00").
    QCOMPARE(grid->footerText(amount).remove(QRegularExpression(QStringLiteral("[^0-9.-]"))).toDouble(), 70.0);
    QCOMPARE(grid->footerText(w.columnOf("F_XQname")), QStringLiteral("合  计"));
}

void TestPrepaymentWindows::theValueListAndTheDatesNarrowTheList()
{
    const QDate lastYear = QDate::currentDate().addYears(-1);
    move(100, false, lastYear);
    move(50, false);
    move(20, true);
    addArea(QStringLiteral("星河小区"));
    Window w;
    // At opening the areas come from the areas table, afterwards from the movements.
    ValueListPanel *areas = w.window.valueList();
    // 星河小区 has no movement but is listed at opening. After Button1 refreshes the list, only the
    // area that has movements remains.
    QCOMPARE(areas->values(), (QStringList{"阳光小区", "星河小区"}));
    areas->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    QCOMPARE(areas->values(), QStringList{"阳光小区"});
    // The dates are ticked at opening: this month's movements only.
    QCOMPARE(w.amounts(), (QList<double>{50, -20}));
    w.window.filterBar()->dateBound(QStringLiteral("dtpFromDate"))->setTicked(false);
    QCOMPARE(w.amounts(), (QList<double>{100, 50, -20}));

    ValueListPanel *values = w.window.valueList();
    // Kind index 3 lists the movement kinds.
    values->kindSelector()->setCurrentIndex(3);
    QCOMPARE(values->values(), (QStringList{"收款", "支取"}));
    QVERIFY(values->selectValue(QStringLiteral("支取")));
    QCOMPARE(w.amounts(), QList<double>{-20});
    QVERIFY(values->selectValue(QStringLiteral("收款")));
    QCOMPARE(w.amounts(), (QList<double>{100, 50}));
    // The owner matches from the start of the name.
    values->list()->setCurrentCell(0, 1);
    w.window.filterBar()->fieldSelector()->setCurrentIndex(2);
    w.window.filterBar()->textBox()->setText(QStringLiteral("三"));
    // "三" is not at the start of "张三", so nothing matches. Typing "张" brings back all three
    // movements, and the earlier choice of 收款 no longer limits the list.
    QCOMPARE(w.amounts(), QList<double>());
    w.window.filterBar()->textBox()->setText(QStringLiteral("张"));
    QCOMPARE(w.amounts().size(), 3);
}

void TestPrepaymentWindows::aPaymentsWithdrawalIsEditedUnsigned()
{
    move(100, false);
    // As the cash desk writes it: no voucher, the fixed summary.
    move(25, true, QDate::currentDate(), QStringLiteral("支出物业费"), QString());
    ScriptedMessages messages;
    Window w;
    w.window.grid()->setCurrentRow(1);
    bool opened = false;
    // The callback runs when a TfrmWYyskEdit dialog opens and sets opened. The withdrawal of 25
    // must be shown as a positive 25 with the withdrawal button checked, and with no voucher.
    whenOpens(QStringLiteral("TfrmWYyskEdit"), &opened, [](QDialog *editor) {
        QCOMPARE(editor->windowTitle(), QStringLiteral("用户预收款管理记录 - 修改"));
        QCOMPARE(input<NumberEdit>(editor, "cePrice")->value(), 25.0);
        QVERIFY(input<QRadioButton>(editor, "rbWithdrawal")->isChecked());
        QCOMPARE(input<QLineEdit>(editor, "edtBillCode")->text(), QString());
        // Saving the unchanged withdrawal closes the dialog.
        input<QPushButton>(editor, "Button1")->click();
        QVERIFY(!editor->isVisible());
    });
    w.click("tbEdit");
    QVERIFY(opened);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(w.amounts(), (QList<double>{100, -25}));
    // The withdrawal keeps its sign after the save: 100 - 25 = 75.
    QCOMPARE(balance(), 75.0);
}

void TestPrepaymentWindows::theWindowRefusesWhatWouldOverdraw_data()
{
    QTest::addColumn<bool>("change");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("shownBalance");
    // Starting from a balance of 80, a new withdrawal of 80.01 exceeds it by one cent. Editing the
    // existing withdrawal of 20 to 100.5 is also refused, and the message still shows 80, the
    // current balance.
    QTest::newRow("new withdrawal") << false << 80.01 << 80.0;
    QTest::newRow("larger withdrawal") << true << 100.5 << 80.0;
}

void TestPrepaymentWindows::theWindowRefusesWhatWouldOverdraw()
{
    QFETCH(bool, change);
    QFETCH(double, amount);
    QFETCH(double, shownBalance);
    move(100, false);
    move(20, true);
    ScriptedMessages messages;
    Window w;
    w.window.grid()->setCurrentRow(1);
    bool opened = false;
    bool stayedOpen = false;
    whenOpens(QStringLiteral("TfrmWYyskEdit"), &opened, [&](QDialog *editor) {
        // A new movement needs the room looked up and the withdrawal kind chosen, whereas an edit
        // keeps its row's house and kind.
        if (!change) {
            input<QLineEdit>(editor, "edtFZcode")->setText(QStringLiteral("101"));
            static_cast<TfrmWYyskEdit *>(editor)->lookUpRoom();
            input<QRadioButton>(editor, "rbWithdrawal")->setChecked(true);
        }
        input<NumberEdit>(editor, "cePrice")->setValue(amount);
        input<QPushButton>(editor, "Button1")->click();
        // A refused save leaves the dialog open.
        stayedOpen = editor->isVisible();
    });
    w.click(change ? "tbEdit" : "tbNew");
    QVERIFY(opened);
    QVERIFY(stayedOpen);
    // The only message is the overdraft text for the shown balance, as an information box.
    QCOMPARE(messages.texts(), QStringList{collection::PrepaymentAccounts::overdrawnMessage(*Money::fromDouble(shownBalance))});
    QCOMPARE(messages.last().kind, int(MessInformation));
    QCOMPARE(balance(), 80.0);
    // Neither the balance nor the number of rows changes.
    QCOMPARE(count(QStringLiteral("T_YSKrec")), 2);
}

void TestPrepaymentWindows::incompleteMovementsAreRefused_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // The first row leaves the room empty with a valid amount, and the second gives a found room
    // with a zero amount. Each must name its fault and put the focus on the matching input.
    QTest::newRow("no house") << QString() << 10.0 << "当前房间编号不能为空！" << "edtFZcode";
    QTest::newRow("no amount") << "101" << 0.0 << "预收款金额不能为零！" << "cePrice";
}

void TestPrepaymentWindows::incompleteMovementsAreRefused()
{
    QFETCH(QString, room);
    QFETCH(double, amount);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    ScriptedMessages messages;
    Window w;
    bool opened = false;
    QString focused;
    whenOpens(QStringLiteral("TfrmWYyskEdit"), &opened, [&](QDialog *editor) {
        QCOMPARE(editor->windowTitle(), QStringLiteral("用户预收款管理记录 - 新增"));
        input<QLineEdit>(editor, "edtFZcode")->setText(room);
        // The lookup is only run when there is a room to look up.
        if (!room.isEmpty())
            static_cast<TfrmWYyskEdit *>(editor)->lookUpRoom();
        input<NumberEdit>(editor, "cePrice")->setValue(amount);
        input<QPushButton>(editor, "Button1")->click();
        // The focus is read after the refusal, while the dialog is still open.
        focused = editor->focusWidget() ? editor->focusWidget()->objectName() : QString();
    });
    w.click("tbNew");
    QVERIFY(opened);
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(messages.last().kind, int(MessInformation));
    QCOMPARE(focused, focus);
    // A refused movement stores nothing.
    QCOMPARE(count(QStringLiteral("T_YSKrec")), 0);
}

void TestPrepaymentWindows::aRoomNumberFindsItsHouseOrOpensThePicker_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<bool>("picker");
    // Room 101 belongs to one house, 202 exists in two areas and 999 in none. Only 101 is found
    // without the picker.
    QTest::newRow("one house") << "101" << false;
    QTest::newRow("two houses") << "202" << true;
    QTest::newRow("no house") << "999" << true;
}

bool TestPrepaymentWindows::enterRoom(TfrmWYyskEdit &editor, const QString &room, QLineEdit **roomInput)
{
    // Prepares the dialog as a new movement before showing it, so the room input is empty and
    // editable.
    editor.ApplyMode(TfrmWYyskEdit::NewMode);
    editor.LoadFields(false);
    editor.show();
    if (!QTest::qWaitForWindowExposed(&editor))
        qFatal("the prepayment window did not show");
    *roomInput = input<QLineEdit>(&editor, "edtFZcode");
    (*roomInput)->setFocus();
    (*roomInput)->setText(room);
    bool opened = false;
    // The picker's callback only records that the picker opened.
    whenOpens(QStringLiteral("TDLGfcinfoCX"), &opened, [](QDialog *) {});
    QTest::keyClick(*roomInput, Qt::Key_Return);
    // A short wait lets the events triggered by Return run before the result is read.
    QTest::qWait(50);
    return opened;
}

void TestPrepaymentWindows::aRoomNumberFindsItsHouseOrOpensThePicker()
{
    QFETCH(QString, room);
    QFETCH(bool, picker);
    addArea(QStringLiteral("月亮小区"));
    addHouse(QStringLiteral("阳光小区"), QStringLiteral("2幢"), QStringLiteral("202"));
    addHouse(QStringLiteral("月亮小区"), QStringLiteral("2幢"), QStringLiteral("202"));
    Window w;
    // The dialog is parented to the list window, as it would be when opened from the list.
    TfrmWYyskEdit editor(&w.window);
    QLineEdit *roomInput = nullptr;
    const bool opened = enterRoom(editor, room, &roomInput);
    QCOMPARE(opened, picker);
    if (picker) {
        // When no single house is found, the household is -1, the area stays empty and the focus
        // remains on the room input.
        QCOMPARE(editor.household(), -1);
        QCOMPARE(input<QLineEdit>(&editor, "edtXQname")->text(), QString());
        QCOMPARE(editor.focusWidget(), roomInput);
    } else {
        // A single match fills in the house's id, area, building and owner from init's house.
        QCOMPARE(editor.household(), m_house);
        QCOMPARE(input<QLineEdit>(&editor, "edtXQname")->text(), QStringLiteral("阳光小区"));
        QCOMPARE(input<QLineEdit>(&editor, "edtLDcode")->text(), QStringLiteral("1幢"));
        QCOMPARE(input<QLineEdit>(&editor, "edtFZname")->text(), QStringLiteral("张三"));
        // Enter goes on to the next input once the house is found.
        QVERIFY(editor.focusWidget() != roomInput);
    }
}

void TestPrepaymentWindows::aRoomNumberFindsOnlySoldHousesOfHisAreas_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("owner");   // empty: the picker opens and nobody is shown
    QTest::newRow("a sold house of his area") << "606" << QStringLiteral("王五");
    QTest::newRow("a house of another area") << "303" << QString();
    QTest::newRow("a number his area shares with another") << "202" << QString();
    QTest::newRow("an unsold house") << "404" << QString();
    QTest::newRow("a house without status") << "505" << QString();
}

void TestPrepaymentWindows::aRoomNumberFindsOnlySoldHousesOfHisAreas()
{
    QFETCH(QString, room);
    QFETCH(QString, owner);
    addArea(QStringLiteral("月亮小区"));
    // Every house is created in building 2幢 with the given owner and status.
    const auto house = [](const char *area, const char *room, const QVariant &status, const char *owner) {
        return addHouse(QString::fromUtf8(area), QStringLiteral("2幢"), QString::fromUtf8(room), status,
                        {{QStringLiteral("F_FZname"), QString::fromUtf8(owner)}});
    };
    house("月亮小区", "303", QStringLiteral("已入住"), "李四");
    // Only this house is expected to be found, with owner 王五.
    const int his = house("阳光小区", "606", QStringLiteral("已销售"), "王五");
    house("阳光小区", "202", QStringLiteral("已销售"), "吴九");
    house("月亮小区", "202", QStringLiteral("已入住"), "赵六");
    house("阳光小区", "404", QStringLiteral("未销售"), "孙七");
    house("阳光小区", "505", QVariant(), "周八");
    // The default session is replaced by one limited to 阳光小区 before the window opens.
    m_session.reset();
    EstateSession clerk({QStringLiteral("阳光小区")}, true);
    Window w;
    TfrmWYyskEdit editor(&w.window);
    QLineEdit *roomInput = nullptr;
    const bool opened = enterRoom(editor, room, &roomInput);
    // The picker opens exactly when no owner is expected. Room 202 also opens it, although only
    // one of its two houses lies in his area.
    QCOMPARE(opened, owner.isEmpty());
    QCOMPARE(input<QLineEdit>(&editor, "edtFZname")->text(), owner);
    // Only the row for room 606 fills in a household, and it must be that house's id.
    QCOMPARE(editor.household(), owner.isEmpty() ? -1 : his);
}

void TestPrepaymentWindows::continuousAddKeepsTheWindowOpen()
{
    ScriptedMessages messages;
    Window w;
    bool opened = false;
    whenOpens(QStringLiteral("TfrmWYyskEdit"), &opened, [&](QDialog *editor) {
        input<QLineEdit>(editor, "edtFZcode")->setText(QStringLiteral("101"));
        static_cast<TfrmWYyskEdit *>(editor)->lookUpRoom();
        input<NumberEdit>(editor, "cePrice")->setValue(300);
        input<QLineEdit>(editor, "edtBillCode")->setText(QStringLiteral("YS-01"));
        input<QPushButton>(editor, "Button1")->click();
        // After a save in this mode, the dialog stays open with the room cleared, the amount at
        // zero and the deposit kind chosen again.
        QVERIFY(editor->isVisible());
        QCOMPARE(input<QLineEdit>(editor, "edtFZcode")->text(), QString());
        QCOMPARE(input<NumberEdit>(editor, "cePrice")->value(), 0.0);
        QVERIFY(input<QRadioButton>(editor, "rbDeposit")->isChecked());
    });
    w.click("tbNew");
    QVERIFY(opened);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(w.amounts(), QList<double>{300});
    // The list's current row is the new movement, with its voucher and house.
    QCOMPARE(w.window.currentValue(QStringLiteral("F_billCode")).toString(), QStringLiteral("YS-01"));
    QCOMPARE(w.window.currentValue(QStringLiteral("F_mainID")).toInt(), m_house);
    // The new deposit of 300 is the whole balance.
    QCOMPARE(balance(), 300.0);
}

void TestPrepaymentWindows::deletingAsksAndKeepsTheBalance()
{
    move(100, false);
    move(60, true);
    move(40, false);
    ScriptedMessages messages;
    Window w;
    // The first deposit is spent: deleting it would overdraw.
    w.window.grid()->setCurrentRow(0);
    w.click("tbDel");
    // Two messages appear: the confirmation and then the refusal, after which the list keeps all
    // three rows.
    QCOMPARE(messages.count(), 2);
    QCOMPARE(messages.shown().at(0).text, QStringLiteral("真的要删除当前房间编号为 \"101\" 的收费记录吗？"));
    QCOMPARE(messages.shown().at(0).caption, QStringLiteral("系统提示"));
    QVERIFY(messages.shown().at(1).text.contains(QStringLiteral("余额将小于零")));
    QCOMPARE(w.amounts(), (QList<double>{100, -60, 40}));
    // The withdrawal may go.
    messages.clear();
    w.window.grid()->setCurrentRow(1);
    w.click("tbDel");
    // Only the confirmation appears, and removing the withdrawal raises the balance to 100 + 40 =
    // 140.
    QCOMPARE(messages.count(), 1);
    QCOMPARE(w.amounts(), (QList<double>{100, 40}));
    QCOMPARE(balance(), 140.0);
}

void TestPrepaymentWindows::aRestrictedOperatorSeesOnlyHisAreas()
{
    move(100, false, QDate::currentDate().addYears(-2));
    // This movement is dated today but lies in an area outside his session and has no house.
    insertRow(QStringLiteral("T_YSKrec"), {{QStringLiteral("F_mainID"), 0},
                                           {QStringLiteral("F_XQname"), QStringLiteral("月亮小区")},
                                           {QStringLiteral("F_FZname"), QStringLiteral("李四")},
                                           {QStringLiteral("F_empName"), QStringLiteral("小赵")},
                                           {QStringLiteral("F_price"), 7.0},
                                           {QStringLiteral("F_operFlag"), 1},
                                           {QStringLiteral("F_SFdate"), QDate::currentDate()}});
    m_session.reset();
    EstateSession clerk({QStringLiteral("阳光小区")}, true);
    Window w;
    // With the dates ticked, his only movement is two years old and the other is not his, so the
    // list is empty.
    QCOMPARE(w.amounts(), QList<double>());
    // Without the dates, every movement of his areas, and only those.
    w.window.filterBar()->dateBound(QStringLiteral("dtpFromDate"))->setTicked(false);
    w.window.filterBar()->dateBound(QStringLiteral("dtpToDate"))->setTicked(false);
    QCOMPARE(w.amounts(), QList<double>{100});

    // The value list names nothing of the rows he may not see.
    ValueListPanel *values = w.window.valueList();
    // For kinds 0 to 2, each list holds only the area, owner and operator of his own movement.
    const QStringList expected[] = {{QStringLiteral("阳光小区")}, {QStringLiteral("张三")}, {QStringLiteral("小李")}};
    for (int kind = 0; kind < 3; ++kind) {
        values->kindSelector()->setCurrentIndex(kind);
        QCOMPARE(values->values(), expected[kind]);
    }
    values->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    // Refreshing keeps the last kind selected and still shows only his operator.
    QCOMPARE(values->values(), expected[2]);
}

VEL_DB_TEST_MAIN(TestPrepaymentWindows)
#include "tst_prepaymentwindows.moc"
