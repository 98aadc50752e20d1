/*
 * Tests the cash desk window as a cashier uses it, each test on a fresh test database that init
 * seeds with two areas, three households and four unpaid records for a fixed day, 2026-12-13. Each
 * test opens a Desk, finds the area, ticks records by fee name and reads the panel's figures by
 * field name. Questions are answered by ScriptedMessages, and receipts are caught through the
 * desk's print hook rather than a printer. Database checks go through the small query helpers
 * below. refuseInserts and a second client's update make a save fail, or a record be settled
 * elsewhere, in the middle of a payment.
 */
#include "../estate/estatesession.h"
#include "app/report/reports.h"
#include "app/report/reporttemplatefile.h"
#include "app/report/reportpages.h"
#include "app/report/reporttable.h"
#include "app/report/reporttemplate.h"
#include "cashdeskfixture.h"
#include "collection/cashdesk/tdlgfkman.h"
#include "collection/rules/payment.h"
#include "collection/rules/prepaymentaccounts.h"
#include "db/dialect.h"
#include "dbtestmain.h"
#include "scriptedmessages.h"

#include "../app/pdfpages.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace estatefixture;
using namespace cashdesk;

namespace {

const QString kSunny = QStringLiteral("阳光小区");
const QString kWater = QStringLiteral("水费");
const QString kService = QStringLiteral("物业管理费");
const QString kParking = QStringLiteral("车位费");
const QString kFree = QStringLiteral("免费项目");
const QString kSaveFailed = QStringLiteral("保存失败，请检测数据库连接！");
const QString kPrintQuestion = QStringLiteral("打印此收款单据吗？");

// Fails the calling test with the driver's error and the statement; the failure ends only this
// helper.
void run(const QString &sql)
{
    QSqlQuery q;
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QLatin1Char(' ') + sql));
}

// First column of the first row as a number, or -1 when the query fails or returns nothing, so a
// failed query cannot pass as a count of zero.
int number(const QString &sql)
{
    QSqlQuery q;
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Same as number, for text; empty when nothing comes back.
QString text(const QString &sql)
{
    QSqlQuery q;
    if (!q.exec(sql) || !q.next())
        return QString();
    return q.value(0).toString();
}

// Makes every insert into the table fail, as a lost connection would.
void refuseInserts(const QString &table)
{
    // SQLite aborts the insert from a trigger body. PostgreSQL needs a plpgsql trigger function
    // created before the trigger that calls it, so the two statements run in this order.
    if (db::Dialect::of(QSqlDatabase::database()).isSqlite()) {
        run(QStringLiteral("create trigger refuse_insert before insert on %1 begin select raise(abort, 'refused'); end")
                .arg(table));
        return;
    }
    run(QStringLiteral("create or replace function refuse_insert() returns trigger as $$ begin "
                       "raise exception 'refused'; end $$ language plpgsql"));
    run(QStringLiteral("create trigger refuse_insert before insert on %1 for each row execute function "
                       "refuse_insert()")
            .arg(table));
}

}  // namespace

// The cashier's desk: finding the household, ticking its unpaid records,
// the panel's figures, the discount, the questions before a payment, the
// payment itself and the receipt printed once the payment is stored.
class TestCashDesk : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensEmptyWithItsCaptionsAndHint();
    void anAreaMustBeGiven();
    void householdsMatchAreaAndSearch_data();
    void householdsMatchAreaAndSearch();
    void filtersNarrowTheFeeList_data();
    void filtersNarrowTheFeeList();
    void buttonsNeedATickedSum_data();
    void buttonsNeedATickedSum();
    void panelFollowsTheTicks();
    void discountDialogWritesBack_data();
    void discountDialogWritesBack();
    void discountEndsWhenTheSelectionChanges_data();
    void discountEndsWhenTheSelectionChanges();
    void anotherHouseholdLosesTheTicks();
    void questionsBeforeThePayment_data();
    void questionsBeforeThePayment();
    void paymentStoresTheReceiptAndChange();
    void receiptPrintedAfterThePaymentWithItsNumber();
    void failedPaymentPrintsNothingAndKeepsTheFields();
    void paymentThatLostTheRaceReloadsTheList();
    void accountPaysOnlyWhatItHolds();
    void tenderedMustBeAnAmount_data();
    void tenderedMustBeAnAmount();
    void aSumOfNothingLeavesThePaymentShut();
    void printedBeforeAPaymentIsOnlyAPreview();
    void theReceiptTakesTheMomentOfPayment();
    void receiptWordsAgreeWithItsFigures();
    void receiptFitsTheContinuousForm();
    void discountDialogShowsItsAmounts();

private:
    int addHousehold(const QString &room, const QString &owner, const QString &area = kSunny);
    int addFee(int household, const QString &name, double amount, const QDate &deadline);
    void deposit(int household, double amount);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TdmData> m_data;
    std::unique_ptr<EstateSession> m_session;
    // A fixed day, so receipt numbers start with 20261213 and the deadlines below fall in this
    // month or the last.
    const QDate m_today{2026, 12, 13};
    int m_zhang = 0;
    int m_li = 0;
};

void TestCashDesk::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    m_data = std::make_unique<TdmData>();
    m_session = std::make_unique<EstateSession>();
    addArea(kSunny);
    addArea(QStringLiteral("月亮小区"));
    // Rooms 101 and 102 are in 阳光小区, 201 in the other area; the ids of the first two feed the fees
    // and deposits.
    m_zhang = addHousehold(QStringLiteral("101"), QStringLiteral("张三"));
    m_li = addHousehold(QStringLiteral("102"), QStringLiteral("李四"));
    addHousehold(QStringLiteral("201"), QStringLiteral("王五"), QStringLiteral("月亮小区"));
    // 101 owes water 30 due last month, plus service 50 and a free record of 0 due this month: 80
    // in three records. 102 owes only parking of 100, due this month.
    addFee(m_zhang, kWater, 30, QDate(2026, 11, 20));
    addFee(m_zhang, kService, 50, QDate(2026, 12, 20));
    addFee(m_zhang, kFree, 0, QDate(2026, 12, 25));
    addFee(m_li, kParking, 100, QDate(2026, 12, 5));
}

void TestCashDesk::cleanup()
{
    m_session.reset();
    m_data.reset();
    m_db.reset();
}

int TestCashDesk::addHousehold(const QString &room, const QString &owner, const QString &area)
{
    // Every household is in building 1幢, unit 2.
    return addHouse(area, QStringLiteral("1幢"), room, QStringLiteral("已入住"),
                    {{QStringLiteral("F_FZname"), owner}, {QStringLiteral("F_DYcode"), QStringLiteral("2")}});
}

int TestCashDesk::addFee(int household, const QString &name, double amount, const QDate &deadline)
{
    // Each record is filed under 阳光小区 whatever the household's area. Its quantity equals the
    // amount at a price of 1, so its total is the amount. The room code is read back from the
    // household row, and F_JFflag 0 marks the record unpaid.
    return insertRow(QStringLiteral("T_wyFYrec"),
                     {{QStringLiteral("F_mainID"), household},
                      {QStringLiteral("F_XQname"), kSunny},
                      {QStringLiteral("F_LDcode"), QStringLiteral("1幢")},
                      {QStringLiteral("F_FZcode"), value(QStringLiteral("T_FCinfo"), household, QStringLiteral("F_code"))},
                      {QStringLiteral("F_SFname"), name},
                      {QStringLiteral("F_SFtype"), QStringLiteral("按面积")},
                      {QStringLiteral("F_amount"), amount},
                      {QStringLiteral("F_price"), 1.0},
                      {QStringLiteral("F_totalPrice"), amount},
                      {QStringLiteral("F_SFdate"), deadline},
                      {QStringLiteral("F_JFflag"), 0}});
}

void TestCashDesk::deposit(int household, double amount)
{
    // A deposit into the household's prepayment account with F_operFlag 1. A payment taken from
    // the account writes a row with -1, as accountPaysOnlyWhatItHolds reads back.
    QVERIFY(insertRow(QStringLiteral("T_YSKrec"), {{QStringLiteral("F_mainID"), household},
                                                   {QStringLiteral("F_XQname"), kSunny},
                                                   {QStringLiteral("F_price"), amount},
                                                   {QStringLiteral("F_operFlag"), 1},
                                                   {QStringLiteral("F_SFdate"), m_today}})
            > 0);
}

void TestCashDesk::opensEmptyWithItsCaptionsAndHint()
{
    Desk desk(m_today);
    QCOMPARE(desk.window.windowTitle(), QStringLiteral("物业交费管理"));
    QCOMPARE(desk.window.householdGrid()->rowCount(), 0);
    QCOMPARE(desk.window.findChild<QDateEdit *>(QStringLiteral("dtpJFdate"))->date(), m_today);
    QCOMPARE(desk.window.findChild<QLabel *>(QStringLiteral("lblHint"))->text(),
             QStringLiteral("    收款方式：填预收款，会自动从，预交款中扣除物业费的！"));
    QStringList columns;
    for (const GridColumn &c : desk.window.feeGrid()->columns())
        columns << c.caption;
    QCOMPARE(columns.first(), QStringLiteral("交费"));
    // The tick column comes first, thirteen columns in all.
    QCOMPARE(columns.size(), 13);
    // The template designer is the administrator's.
    QVERIFY(desk.button("btnSetup")->isVisibleTo(&desk.window));
    Session::current().logIn(QStringLiteral("admin"));
    insertRow(QStringLiteral("OperList"), {{QStringLiteral("F_Name"), QStringLiteral("cashier")}, {QStringLiteral("F_Flag"), 0}});
    Session::current().logIn(QStringLiteral("cashier"));
    Desk cashier(m_today);
    QVERIFY(!cashier.button("btnSetup")->isVisibleTo(&cashier.window));
}

void TestCashDesk::anAreaMustBeGiven()
{
    ScriptedMessages messages;
    Desk desk(m_today);
    // Blanks alone count as no area: an information message, and no households loaded.
    desk.findArea(QStringLiteral("  "));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("当前小区名称不能为空！")});
    QCOMPARE(messages.last().kind, int(MessInformation));
    QCOMPARE(desk.window.householdGrid()->rowCount(), 0);
}

void TestCashDesk::householdsMatchAreaAndSearch_data()
{
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("rooms");
    QTest::newRow("area") << kSunny << QString() << QStringList{QStringLiteral("101"), QStringLiteral("102")};
    // Part of the name matches both areas, so 201 appears with the others.
    QTest::newRow("part of the area name") << QStringLiteral("小区") << QString()
                                           << QStringList{QStringLiteral("201"), QStringLiteral("101"),
                                                          QStringLiteral("102")};
    // The search matches within the room code, 02 finding 102, and within the owner's name.
    QTest::newRow("room") << kSunny << QStringLiteral("02") << QStringList{QStringLiteral("102")};
    QTest::newRow("owner") << kSunny << QStringLiteral("张") << QStringList{QStringLiteral("101")};
    // A typed % is searched for literally and matches no household.
    QTest::newRow("wildcard typed is a character") << kSunny << QStringLiteral("%") << QStringList{};
}

void TestCashDesk::householdsMatchAreaAndSearch()
{
    QFETCH(QString, area);
    QFETCH(QString, search);
    QFETCH(QStringList, rooms);
    Desk desk(m_today);
    desk.findArea(area, search);
    QStringList shown;
    for (int r = 0; r < desk.window.householdGrid()->rowCount(); ++r)
        shown << desk.window.householdGrid()->value(r, QStringLiteral("F_code")).toString();
    QCOMPARE(shown, rooms);
}

void TestCashDesk::filtersNarrowTheFeeList_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QDate>("month");
    QTest::addColumn<QString>("feeName");
    QTest::addColumn<QStringList>("fees");
    // Filter 0 lists every unpaid record. Filter 1 lists those due in the picked month, which
    // defaults to the desk's day, so December gives service and free and November gives water.
    // Filter 2 keeps records whose name contains the typed text.
    QTest::newRow("all arrears") << 0 << QDate() << QString() << QStringList{kWater, kService, kFree};
    QTest::newRow("this month") << 1 << QDate() << QString() << QStringList{kService, kFree};
    QTest::newRow("last month") << 1 << QDate(2026, 11, 1) << QString() << QStringList{kWater};
    QTest::newRow("fee item") << 2 << QDate() << QStringLiteral("管理") << QStringList{kService};
}

void TestCashDesk::filtersNarrowTheFeeList()
{
    QFETCH(int, item);
    QFETCH(QDate, month);
    QFETCH(QString, feeName);
    QFETCH(QStringList, fees);
    Desk desk(m_today);
    desk.findArea(kSunny);
    desk.chooseHousehold(QStringLiteral("101"));
    desk.window.findChild<QRadioButton *>(QStringLiteral("rbFilter%1").arg(item))->click();
    auto *picker = desk.window.findChild<QDateEdit *>(QStringLiteral("dtpYF"));
    auto *names = desk.window.findChild<QComboBox *>(QStringLiteral("cbbSX"));
    // Only the month filter shows the picker, and only the name filter shows the name box.
    QCOMPARE(picker->isVisible(), item == 1);
    QCOMPARE(names->isVisible(), item == 2);
    QCOMPARE(picker->date(), m_today);
    if (month.isValid())
        picker->setDate(month);
    if (!feeName.isEmpty())
        names->setEditText(feeName);
    QCOMPARE(desk.feeNames(), fees);
    // The listed count follows the filter.
    QCOMPARE(desk.value("rceQFnum"), double(fees.size()));
}

void TestCashDesk::buttonsNeedATickedSum_data()
{
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<bool>("enabled");
    // The buttons open only for a positive ticked sum: a record of 0 keeps them shut, and a record
    // ticked then unticked leaves nothing.
    QTest::newRow("nothing ticked") << QStringList{} << false;
    QTest::newRow("a record of nothing") << QStringList{kFree} << false;
    QTest::newRow("a record to pay") << QStringList{kWater} << true;
    QTest::newRow("ticked and unticked") << QStringList{kWater, QStringLiteral("-") + kWater} << false;
}

void TestCashDesk::buttonsNeedATickedSum()
{
    QFETCH(QStringList, ticked);
    QFETCH(bool, enabled);
    Desk desk(m_today);
    desk.findArea(kSunny);
    for (const QString &fee : ticked) {
        const bool off = fee.startsWith(QLatin1Char('-'));
        // A leading - in the data unticks the named record.
        QVERIFY(desk.tick(off ? fee.mid(1) : fee, !off));
    }
    for (const char *name : {"btnPay", "btnDiscount", "btnPrint", "btnSetup"})
        QVERIFY2(desk.button(name)->isEnabled() == enabled, name);
    // Exit stays usable whatever is ticked.
    QVERIFY(desk.button("btnExit")->isEnabled());
}

void TestCashDesk::panelFollowsTheTicks()
{
    // A 60 deposit shows as the account balance in ceBankPrice.
    deposit(m_zhang, 60);
    Desk desk(m_today);
    desk.findArea(kSunny);
    // Finding the area alone selects its first household, 101, and fills the panel for it.
    QCOMPARE(desk.window.findChild<QLineEdit *>(QStringLiteral("edtFZcode"))->text(), QStringLiteral("101"));
    QCOMPARE(desk.window.findChild<QLineEdit *>(QStringLiteral("edtFZname"))->text(), QStringLiteral("张三"));
    QCOMPARE(desk.value("rceQFnum"), 3.0);
    QCOMPARE(desk.value("ceQFprice"), 80.0);
    QCOMPARE(desk.value("ceBankPrice"), 60.0);
    QVERIFY(desk.tick(kWater));
    QVERIFY(desk.tick(kService));
    QCOMPARE(desk.value("rceXDnum"), 2.0);
    QCOMPARE(desk.value("ceFKprice"), 80.0);
    // With no discount, the due and tendered amounts both follow the ticked sum of 30 + 50.
    QCOMPARE(desk.value("ceYSprice"), 80.0);
    QCOMPARE(desk.value("ceSKprice"), 80.0);
    desk.amount("ceSKprice")->setValue(100);
    // Change is tendered minus due: 100 − 80.
    QCOMPARE(desk.value("ceZLprice"), 20.0);
    desk.button("btnReselect")->click();
    QCOMPARE(desk.value("rceXDnum"), 0.0);
    desk.button("btnSelectAll")->click();
    QCOMPARE(desk.value("rceXDnum"), 3.0);
    // All three ticked still sum to 80, the free record adding 0.
    QCOMPARE(desk.value("ceFKprice"), 80.0);
    // Ticks live in the window only.
    QCOMPARE(number(QStringLiteral("select count(*) from T_wyFYrec where F_JFflag = 1")), 0);
}

void TestCashDesk::discountDialogWritesBack_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("确定") << true;
    QTest::newRow("关闭") << false;
}

void TestCashDesk::discountDialogWritesBack()
{
    QFETCH(bool, confirm);
    Desk desk(m_today);
    desk.findArea(kSunny);
    QVERIFY(desk.tick(kWater));
    QVERIFY(desk.tick(kService));
    // Whichever button ends the dialog, the ticked sum stays 80. Only 确定 writes the 5.5 discount
    // back, leaving 74.5 due and tendered. Change stays 0 because the tendered amount follows what
    // is due.
    QVERIFY(desk.grantDiscount(5.5, confirm));
    QCOMPARE(desk.value("ceFKprice"), 80.0);
    QCOMPARE(desk.value("ceYHprice"), confirm ? 5.5 : 0.0);
    QCOMPARE(desk.value("ceYSprice"), confirm ? 74.5 : 80.0);
    QCOMPARE(desk.value("ceSKprice"), confirm ? 74.5 : 80.0);
    QCOMPARE(desk.value("ceZLprice"), 0.0);
}

void TestCashDesk::discountEndsWhenTheSelectionChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("another tick") << QStringLiteral("tick");
    QTest::newRow("全选") << QStringLiteral("all");
    QTest::newRow("重选") << QStringLiteral("none");
    QTest::newRow("filter") << QStringLiteral("filter");
    QTest::newRow("household") << QStringLiteral("household");
}

void TestCashDesk::discountEndsWhenTheSelectionChanges()
{
    QFETCH(QString, change);
    Desk desk(m_today);
    desk.findArea(kSunny);
    QVERIFY(desk.tick(kWater));
    QVERIFY(desk.grantDiscount(10));
    // Water of 30 less the discount of 10.
    QCOMPARE(desk.value("ceYSprice"), 20.0);
    if (change == QLatin1String("tick"))
        QVERIFY(desk.tick(kService));
    else if (change == QLatin1String("all"))
        desk.button("btnSelectAll")->click();
    else if (change == QLatin1String("none"))
        desk.button("btnReselect")->click();
    else if (change == QLatin1String("filter"))
        desk.window.findChild<QRadioButton *>(QStringLiteral("rbFilter2"))->click();
    else
        desk.chooseHousehold(QStringLiteral("102"));
    // Each kind of change drops the discount and puts the due and tendered amounts back on the new
    // ticked sum.
    QCOMPARE(desk.value("ceYHprice"), 0.0);
    QCOMPARE(desk.value("ceYSprice"), desk.value("ceFKprice"));
    QCOMPARE(desk.value("ceSKprice"), desk.value("ceFKprice"));
}

void TestCashDesk::anotherHouseholdLosesTheTicks()
{
    Desk desk(m_today);
    desk.findArea(kSunny);
    QVERIFY(desk.tick(kWater));
    // 102 lists only its parking fee and has no deposit.
    desk.chooseHousehold(QStringLiteral("102"));
    QCOMPARE(desk.feeNames(), QStringList{kParking});
    QCOMPARE(desk.value("ceBankPrice"), 0.0);
    desk.chooseHousehold(QStringLiteral("101"));
    // Back on 101, the earlier tick is gone and payment is shut.
    QCOMPARE(desk.value("rceXDnum"), 0.0);
    QCOMPARE(desk.value("ceFKprice"), 0.0);
    QVERIFY(!desk.button("btnPay")->isEnabled());
}

void TestCashDesk::questionsBeforeThePayment_data()
{
    QTest::addColumn<double>("tendered");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<bool>("stored");
    // The amount question carries the tendered figure with the yuan sign and two decimals. The
    // shortfall question gives the bare difference, 10 or 0.25.
    const QString sure20 = QStringLiteral("实际收款金额为“￥20.00”，真的确认收费吗？");
    const QString short10 = QStringLiteral("实际收款比实际应收金额少 “10”，真的确认收费吗？");
    const QString sure30 = QStringLiteral("实际收款金额为“￥30.00”，真的确认收费吗？");
    // Answers beyond the queued ones default to no, so the print question is refused and nothing
    // prints. A tendered amount equal to what is due asks no shortfall question.
    QTest::newRow("no to the amount") << 30.0 << QList<int>{AnswerNo} << QStringList{sure30} << false;
    QTest::newRow("the amount due") << 30.0 << QList<int>{AnswerYes, AnswerNo} << QStringList{sure30, kPrintQuestion}
                                    << true;
    QTest::newRow("less, no to the difference")
        << 20.0 << QList<int>{AnswerYes, AnswerNo} << QStringList{sure20, short10} << false;
    QTest::newRow("less, accepted") << 20.0 << QList<int>{AnswerYes, AnswerYes, AnswerNo}
                                    << QStringList{sure20, short10, kPrintQuestion} << true;
    QTest::newRow("a fraction less") << 29.75 << QList<int>{AnswerYes, AnswerYes, AnswerNo}
                                     << QStringList{QStringLiteral("实际收款金额为“￥29.75”，真的确认收费吗？"),
                                                    QStringLiteral("实际收款比实际应收金额少 “0.25”，真的确认收费吗？"),
                                                    kPrintQuestion}
                                     << true;
}

void TestCashDesk::questionsBeforeThePayment()
{
    QFETCH(double, tendered);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, questions);
    QFETCH(bool, stored);
    Desk desk(m_today);
    desk.findArea(kSunny);
    QVERIFY(desk.tick(kWater));
    desk.amount("ceSKprice")->setValue(tendered);
    ScriptedMessages messages(AnswerNo);
    for (int answer : answers)
        messages.answerNext(answer);
    desk.button("btnPay")->click();
    QCOMPARE(messages.texts(), questions);
    // Every message shown is a question, never an error.
    for (const MessageRequest &shown : messages.shown())
        QCOMPARE(shown.kind, int(MessQuestion));
    // A stored payment writes one receipt and settles the ticked water record.
    QCOMPARE(count(QStringLiteral("T_wyFKrec")), stored ? 1 : 0);
    QCOMPARE(number(QStringLiteral("select count(*) from T_wyFYrec where F_JFflag = 1")), stored ? 1 : 0);
    QVERIFY(desk.printed.isEmpty());
}

void TestCashDesk::paymentStoresTheReceiptAndChange()
{
    Desk desk(m_today);
    desk.findArea(kSunny);
    QVERIFY(desk.tick(kWater));
    QVERIFY(desk.tick(kService));
    // 80 ticked less a discount of 5 makes 75 due, and 100 tendered leaves 25 change. So no
    // shortfall question comes, only the amount and print questions, answered yes and no.
    QVERIFY(desk.grantDiscount(5));
    desk.amount("ceSKprice")->setValue(100);
    desk.window.findChild<QLineEdit *>(QStringLiteral("Memo1"))->setText(QStringLiteral("十二月"));
    ScriptedMessages messages(AnswerYes);
    messages.answerNext(AnswerYes);
    messages.answerNext(AnswerNo);
    desk.button("btnPay")->click();
    QCOMPARE(messages.count(), 2);
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("select F_code,F_XDnum,F_FKprice,F_YHprice,F_YSprice,F_SKprice,F_ZLprice,F_mainID,"
                                  "F_FZname,F_memo1,F_SKtype from T_wyFKrec")));
    QVERIFY(q.next());
    // The first receipt of the desk's day.
    QCOMPARE(q.value(0).toString(), QStringLiteral("20261213001"));
    QCOMPARE(q.value(1).toInt(), 2);
    QCOMPARE(q.value(2).toDouble(), 80.0);
    QCOMPARE(q.value(3).toDouble(), 5.0);
    QCOMPARE(q.value(4).toDouble(), 75.0);
    QCOMPARE(q.value(5).toDouble(), 100.0);
    QCOMPARE(q.value(6).toDouble(), 25.0);
    QCOMPARE(q.value(7).toInt(), m_zhang);
    QCOMPARE(q.value(8).toString(), QStringLiteral("张三"));
    QCOMPARE(q.value(9).toString(), QStringLiteral("十二月"));
    // With the method box untouched, the receipt records cash.
    QCOMPARE(q.value(10).toString(), QStringLiteral("现  金"));
    QVERIFY(!q.next());
    // Both ticked records now carry the receipt code and the paid flag.
    QCOMPARE(number(QStringLiteral("select count(*) from T_wyFYrec where F_JFcode = '20261213001' and F_JFflag = 1")),
             2);
    // The panel shows what is left to pay.
    QCOMPARE(desk.feeNames(), QStringList{kFree});
    QCOMPARE(desk.value("ceQFprice"), 0.0);
    QCOMPARE(desk.value("ceYHprice"), 0.0);
    QVERIFY(!desk.button("btnPay")->isEnabled());
}

void TestCashDesk::receiptPrintedAfterThePaymentWithItsNumber()
{
    // Another receipt of the day is stored first: the desk's number follows it.
    run(QStringLiteral("insert into T_wyFKrec(F_code,F_mainID) values('20261213001',0)"));
    Desk desk(m_today);
    desk.findArea(kSunny);
    QVERIFY(desk.tick(kService));
    QVERIFY(desk.grantDiscount(2.5));
    int storedWhenPrinted = -1;
    int printedRows = -1;
    QString pdf;
    QTemporaryDir dir;
    // Runs during printing. The count proves the receipt row is already stored when the receipt
    // prints, and the detail holds the one ticked record.
    desk.onPrint = [&](const ReportData &data) {
        storedWhenPrinted = number(QStringLiteral("select count(*) from T_wyFKrec where F_code = '20261213002'"));
        printedRows = data.detail->rowCount();
        pdf = dir.filePath(QStringLiteral("receipt.pdf"));
        QVERIFY(RenderReportToPdf(TfrmWuyeFYjsgl::kTemplate, data, pdf));
    };
    ScriptedMessages messages(AnswerYes);
    desk.button("btnPay")->click();
    QVERIFY(messages.texts().contains(kPrintQuestion));
    QCOMPARE(desk.printed.size(), 1);
    QCOMPARE(desk.printed.first().first, QStringLiteral("frWuyeFYjsGL"));
    QCOMPARE(storedWhenPrinted, 1);
    const QVariantMap variables = desk.printed.first().second.variables;
    QCOMPARE(variables.value(QStringLiteral("JFcode")).toString(), QStringLiteral("20261213002"));
    QCOMPARE(variables.value(QStringLiteral("XDnum")).toString(), QStringLiteral("1"));
    // 50 less the 2.50 discount; the figures print with the yuan sign and two decimals.
    QCOMPARE(variables.value(QStringLiteral("YHprice")).toString(), QStringLiteral("￥2.50"));
    QCOMPARE(variables.value(QStringLiteral("YSprice")).toString(), QStringLiteral("￥47.50"));
    QCOMPARE(variables.value(QStringLiteral("OperName")).toString(), QStringLiteral("admin"));
    QCOMPARE(printedRows, 1);
    if (!havePdfText())
        QSKIP("pdftotext (poppler-utils) is not installed: the printed text cannot be read back");
    const QString printed = pdfText(pdf);
    QVERIFY2(printed.contains(QStringLiteral("20261213002")), qPrintable(printed));
    QVERIFY2(printed.contains(QStringLiteral("张三")), qPrintable(printed));
    QVERIFY2(printed.contains(kService), qPrintable(printed));
    QVERIFY2(printed.contains(QStringLiteral("47.50")), qPrintable(printed));
    // The due 47.50 and the ticked 50 are both written out in capital numerals.
    QVERIFY2(printed.contains(QStringLiteral("肆拾柒元伍角整")), qPrintable(printed));
    QVERIFY2(printed.contains(QStringLiteral("伍拾元整")), qPrintable(printed));
}

void TestCashDesk::failedPaymentPrintsNothingAndKeepsTheFields()
{
    Desk desk(m_today);
    desk.findArea(kSunny);
    QVERIFY(desk.tick(kWater));
    QVERIFY(desk.grantDiscount(3));
    desk.amount("ceSKprice")->setValue(50);
    // Installed after the ticks and discount, so only the save fails.
    refuseInserts(QStringLiteral("T_wyFKrec"));
    ScriptedMessages messages(AnswerYes);
    desk.button("btnPay")->click();
    QCOMPARE(messages.last().text, kSaveFailed);
    QCOMPARE(messages.last().kind, int(MessError));
    QVERIFY(desk.printed.isEmpty());
    // No record is marked paid when the receipt cannot be stored, and the panel keeps every figure
    // the cashier entered.
    QCOMPARE(number(QStringLiteral("select count(*) from T_wyFYrec where F_JFflag = 1")), 0);
    QCOMPARE(desk.value("ceYHprice"), 3.0);
    QCOMPARE(desk.value("ceYSprice"), 27.0);
    QCOMPARE(desk.value("ceSKprice"), 50.0);
    QCOMPARE(desk.value("rceXDnum"), 1.0);
}

void TestCashDesk::paymentThatLostTheRaceReloadsTheList()
{
    Desk desk(m_today);
    desk.findArea(kSunny);
    QVERIFY(desk.tick(kWater));
    // Another cashier settles the record meanwhile.
    QVERIFY(m_db->execAsAnotherClient(
        QStringLiteral("update T_wyFYrec set F_JFflag = 1, F_JFcode = '20261213009' where F_SFname = :name"),
        {{QStringLiteral(":name"), kWater}}));
    ScriptedMessages messages(AnswerYes);
    desk.button("btnPay")->click();
    // The desk reports the race as information, stores nothing and reloads: water has gone from
    // the list, 50 is owed and nothing is ticked.
    QCOMPARE(messages.last().text, collection::Payments::raceMessage());
    QCOMPARE(messages.last().kind, int(MessInformation));
    QVERIFY(desk.printed.isEmpty());
    QCOMPARE(count(QStringLiteral("T_wyFKrec")), 0);
    QCOMPARE(desk.feeNames(), (QStringList{kService, kFree}));
    QCOMPARE(desk.value("ceQFprice"), 50.0);
    QCOMPARE(desk.value("rceXDnum"), 0.0);
}

void TestCashDesk::accountPaysOnlyWhatItHolds()
{
    // A balance of 20 against the water fee of 30, paid from the account. Tendered defaults to 30,
    // more than the balance, so the payment is refused with the balance in the message.
    deposit(m_zhang, 20);
    Desk desk(m_today);
    desk.findArea(kSunny);
    QVERIFY(desk.tick(kWater));
    desk.window.findChild<QComboBox *>(QStringLiteral("cbbSKtype"))->setEditText(QStringLiteral("预收款"));
    ScriptedMessages messages(AnswerYes);
    desk.button("btnPay")->click();
    QCOMPARE(messages.last().text, collection::PrepaymentAccounts::overdrawnMessage(Money::fromCents(2000)));
    QCOMPARE(messages.last().kind, int(MessInformation));
    QCOMPARE(count(QStringLiteral("T_wyFKrec")), 0);
    QCOMPARE(desk.value("ceBankPrice"), 20.0);
    // Within the balance the account pays.
    messages.clear();
    // 20 tendered is within the balance. The shortfall of 10 is accepted by the default yes, the
    // account is emptied, and its withdrawal row gets the memo checked below.
    desk.amount("ceSKprice")->setValue(20);
    desk.button("btnPay")->click();
    QCOMPARE(count(QStringLiteral("T_wyFKrec")), 1);
    QCOMPARE(desk.value("ceBankPrice"), 0.0);
    QCOMPARE(text(QStringLiteral("select F_memo1 from T_YSKrec where F_operFlag = -1")), QStringLiteral("支出物业费"));
}

void TestCashDesk::tenderedMustBeAnAmount_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    const QString negative = collection::Payments::negativeTenderedMessage();
    // Malformed text is refused with a message starting with 收款金额：, and a negative amount with the
    // payments' own message, for cash and for the account alike.
    QTest::newRow("two points") << "现  金" << "12.3.4" << "收款金额：";
    QTest::newRow("misplaced separator") << "现  金" << "1,5" << "收款金额：";
    QTest::newRow("negative cash") << "现  金" << "-30" << negative;
    // Taken from the account, a negative amount would pay the fees and credit it.
    QTest::newRow("negative from the account") << "预收款" << "-30" << negative;
}

void TestCashDesk::tenderedMustBeAnAmount()
{
    QFETCH(QString, method);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    // A deposit of 100, so the account row refuses on the negative amount rather than on the
    // balance; T_YSKrec must still hold only this deposit afterwards.
    deposit(m_zhang, 100);
    Desk desk(m_today);
    desk.findArea(kSunny);
    QVERIFY(desk.tick(kWater));
    desk.window.findChild<QComboBox *>(QStringLiteral("cbbSKtype"))->setEditText(method);
    // Typed key by key and left with Tab, so the field's own parsing handles the text.
    desk.type("ceSKprice", typed);
    ScriptedMessages messages(AnswerYes);
    desk.button("btnPay")->click();
    // Exactly one message: the refusal comes before any confirming question.
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.last().text.startsWith(refusal), qPrintable(messages.last().text));
    QCOMPARE(messages.last().kind, int(MessError));
    QCOMPARE(count(QStringLiteral("T_wyFKrec")), 0);
    QCOMPARE(number(QStringLiteral("select count(*) from T_YSKrec")), 1);
    QCOMPARE(number(QStringLiteral("select count(*) from T_wyFYrec where F_JFflag = 1")), 0);
}

// 0.1 + 0.2 − 0.3 is not zero in binary fractions: the buttons stay shut
// rather than take a receipt of nothing.
void TestCashDesk::aSumOfNothingLeavesThePaymentShut()
{
    addFee(m_li, QStringLiteral("电费"), 0.1, QDate(2026, 12, 5));
    addFee(m_li, QStringLiteral("燃气费"), 0.2, QDate(2026, 12, 5));
    addFee(m_li, QStringLiteral("退款"), -0.3, QDate(2026, 12, 5));
    Desk desk(m_today);
    desk.findArea(kSunny);
    desk.chooseHousehold(QStringLiteral("102"));
    for (const QString &fee : {QStringLiteral("电费"), QStringLiteral("燃气费"), QStringLiteral("退款")})
        QVERIFY(desk.tick(fee));
    // The three ticked amounts sum to exactly zero as Money, so the buttons cannot open on a
    // leftover fraction.
    QCOMPARE(desk.amount("ceFKprice")->money(), std::optional<Money>(Money()));
    for (const char *name : {"btnPay", "btnDiscount", "btnPrint"})
        QVERIFY2(!desk.button(name)->isEnabled(), name);
}

// Before a payment there is no receipt number to print: the paper says it
// is a preview, also after the day's last receipt was cancelled.
void TestCashDesk::printedBeforeAPaymentIsOnlyAPreview()
{
    // A receipt of the day is already stored, so any leak of the day's numbering into the preview
    // would show.
    run(QStringLiteral("insert into T_wyFKrec(F_code,F_mainID) values('20261213001',0)"));
    Desk desk(m_today);
    desk.findArea(kSunny);
    QVERIFY(desk.tick(kWater));
    desk.button("btnPrint")->click();
    QCOMPARE(desk.printed.size(), 1);
    const QVariantMap variables = desk.printed.first().second.variables;
    // The number field carries the preview mark, and no variable holds anything of the day's
    // numbering.
    QCOMPARE(variables.value(QStringLiteral("JFcode")).toString(), TfrmWuyeFYjsgl::previewMark());
    for (const QVariant &v : variables)
        QVERIFY2(!v.toString().contains(QStringLiteral("20261213")), qPrintable(v.toString()));
    // Printing stores nothing: the one receipt row is the inserted one.
    QCOMPARE(count(QStringLiteral("T_wyFKrec")), 1);
}

// A desk left open past midnight numbers and dates the payment by the day
// it is taken.
void TestCashDesk::theReceiptTakesTheMomentOfPayment()
{
    deposit(m_zhang, 100);
    Desk desk(m_today);
    desk.findArea(kSunny);
    QVERIFY(desk.tick(kWater));
    desk.window.findChild<QComboBox *>(QStringLiteral("cbbSKtype"))->setEditText(QStringLiteral("预收款"));
    // Moves the desk's clock on after the window opened; the desk reads it when the payment is
    // taken.
    desk.today = m_today.addDays(1);
    ScriptedMessages messages(AnswerYes);
    desk.button("btnPay")->click();
    QCOMPARE(text(QStringLiteral("select F_code from T_wyFKrec")), QStringLiteral("20261214001"));
    // Only the yyyy-MM-dd prefix of the stored date is compared.
    QCOMPARE(QDate::fromString(text(QStringLiteral("select F_SFdate from T_YSKrec where F_operFlag = -1")).left(10),
                               Qt::ISODate),
             QDate(2026, 12, 14));
    QCOMPARE(desk.printed.size(), 1);
    QCOMPARE(desk.printed.first().second.variables.value(QStringLiteral("JFdate")).toString(),
             QStringLiteral("2026-12-14"));
}

// 50.5 m² at 1.45 is 73.225: the figures and the capital numerals both say 73.23.
void TestCashDesk::receiptWordsAgreeWithItsFigures()
{
    // The product is stored unrounded, as a double.
    addFee(m_li, kService, 50.5 * 1.45, QDate(2026, 12, 20));
    Desk desk(m_today);
    desk.findArea(kSunny);
    desk.chooseHousehold(QStringLiteral("102"));
    QVERIFY(desk.tick(kService));
    QString pdf;
    QTemporaryDir dir;
    desk.onPrint = [&](const ReportData &data) {
        pdf = dir.filePath(QStringLiteral("receipt.pdf"));
        QVERIFY(RenderReportToPdf(TfrmWuyeFYjsgl::kTemplate, data, pdf));
    };
    ScriptedMessages messages(AnswerYes);
    desk.button("btnPay")->click();
    QCOMPARE(count(QStringLiteral("T_wyFKrec")), 1);
    QVERIFY(!pdf.isEmpty());
    if (!havePdfText())
        QSKIP("pdftotext (poppler-utils) is not installed: the printed text cannot be read back");
    const QString printed = pdfText(pdf);
    QVERIFY2(printed.contains(QStringLiteral("￥73.23")), qPrintable(printed));
    QVERIFY2(printed.contains(QStringLiteral("柒拾叁元贰角叁分")), qPrintable(printed));
}

void TestCashDesk::receiptFitsTheContinuousForm()
{
    ReportTemplate receipt;
    QString error;
    QVERIFY2(ReportTemplateFile::load(QDir(reportTemplateDir()).filePath(QStringLiteral("frWuyeFYjsGL.vrt")), &receipt,
                                      &error),
             qPrintable(error));
    // The shipped template is A4.
    QCOMPARE(receipt.pageSize, QPageSize::A4);
    // The continuous form chosen for it survives saving and loading.
    receipt.paperSize = ReportTemplate::continuousForm();
    receipt.margins = QMarginsF(15, 8, 15, 8);
    ReportTemplate reloaded;
    QVERIFY(ReportTemplateFile::fromJson(ReportTemplateFile::toJson(receipt), &reloaded, &error));
    QCOMPARE(reloaded.paperSize, QSizeF(241, 140));
    QCOMPARE(reloaded.pageLayout().fullRect(QPageLayout::Millimeter).size().toSize(), QSize(241, 140));
    // A receipt of several records prints on one form.
    ReportTable household({QStringLiteral("F_code"), QStringLiteral("F_FZname")});
    household.addRow(QVariantList{QStringLiteral("101"), QStringLiteral("张三")});
    ReportTable fees({QStringLiteral("F_SFname"), QStringLiteral("F_totalPrice")});
    // Six records of one receipt, which must all fit on the single form page.
    for (int i = 0; i < 6; ++i)
        fees.addRow(QVariantList{kWater, 10.0});
    ReportData data;
    data.master = &household;
    data.detail = &fees;
    data.variables.insert(QStringLiteral("JFcode"), QStringLiteral("20261213001"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("form.pdf"));
    ReportPages pages(reloaded, data);
    QVERIFY(pages.writePdf(pdf, QStringLiteral("receipt")));
    QCOMPARE(pdfPageCount(pdf), 1);
}

void TestCashDesk::discountDialogShowsItsAmounts()
{
    // A data module is created before the dialog, as for the desk.
    TdmData data;
    TdlgFKman dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("收费窗口"));
    auto *hidden = dialog.findChild<QLabel *>(QStringLiteral("Label5"));
    QCOMPARE(hidden->text(), QStringLiteral("现金收费窗口"));
    QVERIFY(!hidden->isVisibleTo(&dialog));
    dialog.setAmounts({Money::fromCents(1200), Money::fromCents(8000), Money(), Money::fromCents(8000)});
    // Only the discount is typed; these three are read-only.
    for (const char *name : {"ceBankPrice", "ceJSprice", "ceSJprice"})
        QVERIFY2(dialog.findChild<NumberEdit *>(QString::fromLatin1(name))->isReadOnly(), name);
    dialog.findChild<NumberEdit *>(QStringLiteral("ceYHprice"))->setValue(7.25);
    // A discount of 7.25 on 80.00 leaves 72.75 to pay, in cents 8000 − 725 = 7275, while the
    // balance of 12.00 is untouched.
    QCOMPARE(dialog.amounts().toPay, Money::fromCents(7275));
    QCOMPARE(dialog.amounts().balance, Money::fromCents(1200));
}

VEL_DB_TEST_MAIN(TestCashDesk)
#include "tst_cashdesk.moc"
