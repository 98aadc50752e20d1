/*
 * Drives the cash desk's money rules (Payments, PrepaymentAccounts, ReceiptCancellation and
 * Reconciliation) straight against a real test database, with no window involved. init gives each
 * test a fresh database holding one household, and cleanup drops it, so no rows carry over between
 * tests. Small helpers insert unpaid fee records, build payment requests and prepayment movements
 * for that household, and run or read SQL. Most tests call a rule, inspect the stored rows, and
 * finish by expecting Reconciliation to report no problems. A few tests change rows from a second
 * connection or client before or during a rule call to check refusals, waiting on locks, and
 * round-trip counts.
 */
#include "app/rules/writerefusals.h"
#include "collection/rules/payment.h"
#include "collection/rules/prepaymentaccounts.h"
#include "collection/rules/receiptcancellation.h"
#include "collection/rules/reconciliation.h"
#include "db/transactionguard.h"
#include "dbtestmain.h"
#include "farconnection.h"
#include "otherclient.h"
#include "testdatabase.h"

#include <QSqlError>
#include <QSqlQuery>

#include <memory>

using namespace collection;

// The money rules of the cash desk without any window: receipt numbers,
// payments that settle each record once, prepayment accounts that never go
// below zero, cancellations that undo everything, and the reconciliation
// that checks it all.
class TestCollectionRules : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void receiptNumbersFollowTheDay_data();
    void receiptNumbersFollowTheDay();
    void aPaymentSettlesTheTickedRecords();
    void aRecordPaidOrChangedMeanwhileStopsThePayment_data();
    void aRecordPaidOrChangedMeanwhileStopsThePayment();
    void theAccountPaysOnlyWhatItHolds();
    void cancellingGivesEverythingBack();
    void cancellingIsAllOrNothing();
    void prepaymentsNeverGoBelowZero();
    void anAccountPaymentWaitsForAWithdrawalOfTheSameHousehold();
    void rulesCheckTheStoredRowsArea();
    void aPaymentSendsFewRoundTrips();
    void aVoucherNumberDoesNotSteerReceiptNumbers();
    void reconciliationFindsWhatDisagrees();
    void reconciliationChecksEachReceiptsArithmetic_data();
    void reconciliationChecksEachReceiptsArithmetic();

private:
    QSqlDatabase db() const { return m_db->db(); }
    void exec(const QString &sql, const QVariantMap &binds = {});
    int value(const QString &sql, const QVariantMap &binds = {});
    int addFee(int household, double amount);
    PaymentRequest request(const QList<int> &fees, double total, const QString &method = QStringLiteral("现  金"));
    void deposit(double amount);
    PrepaymentMovement movement(double amount) const;

    // Created in init and reset in cleanup, so each test function gets its own database.
    std::unique_ptr<TestDatabase> m_db;
    // Id returned by the household insert in init. Every helper and request is built for this
    // household.
    int m_house = 0;
    // Used as both paidOn and today in each request. Its yyyyMMdd form is the prefix of every
    // receipt number the tests expect.
    const QDate m_today{2026, 12, 13};
};

void TestCollectionRules::init()
{
    // A new TestDatabase for every test function, so receipt numbering always starts from an empty
    // day.
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    QSqlQuery q(db());
    // The household row carries the area and building that request() and movement() repeat, so the
    // area-scope checks find matching stored rows. "returning F_ID" hands back the generated id on
    // both engines.
    QVERIFY(q.exec(QStringLiteral("insert into T_FCinfo(F_code,F_XQname,F_LDcode,F_FZname,F_curStatus) "
                                  "values('101','阳光小区','1幢','张三','已入住') returning F_ID")));
    QVERIFY(q.next());
    m_house = q.value(0).toInt();
}

void TestCollectionRules::cleanup()
{
    // Dropping the database here keeps rows written by one test, or by its failures, out of the
    // next test.
    m_db.reset();
}

void TestCollectionRules::exec(const QString &sql, const QVariantMap &binds)
{
    // Statements without values run unprepared: PostgreSQL prepares no DDL.
    QSqlQuery q(db());
    bool done = false;
    if (binds.isEmpty()) {
        done = q.exec(sql);
    } else {
        q.prepare(sql);
        for (auto it = binds.cbegin(); it != binds.cend(); ++it)
            q.bindValue(it.key(), it.value());
        done = q.exec();
    }
    // QVERIFY2 in a void helper marks the test failed but returns only from exec, so the calling
    // test keeps running after a failed statement.
    QVERIFY2(done, qPrintable(q.lastError().text() + QLatin1Char(' ') + sql));
}

int TestCollectionRules::value(const QString &sql, const QVariantMap &binds)
{
    QSqlQuery q(db());
    q.prepare(sql);
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        q.bindValue(it.key(), it.value());
    // The helper returns an int, so QVERIFY cannot be used here. qFatal stops the whole run when
    // the statement fails or yields no row.
    if (!q.exec() || !q.next())
        qFatal("%s", qPrintable(q.lastError().text() + QLatin1Char(' ') + sql));
    return q.value(0).toInt();
}

int TestCollectionRules::addFee(int household, double amount)
{
    QSqlQuery q(db());
    // Each fee is an unpaid record of quantity 1 whose price and total both equal amount, so the
    // record's total is exactly what a payment must settle.
    q.prepare(QStringLiteral("insert into T_wyFYrec(F_mainID,F_XQname,F_FZcode,F_SFname,F_amount,F_price,F_totalPrice) "
                             "values(:h,'阳光小区','101','物业管理费',1,:a,:a) returning F_ID"));
    q.bindValue(QStringLiteral(":h"), household);
    q.bindValue(QStringLiteral(":a"), amount);
    if (!q.exec() || !q.next())
        qFatal("%s", qPrintable(q.lastError().text()));
    return q.value(0).toInt();
}

PaymentRequest TestCollectionRules::request(const QList<int> &fees, double total, const QString &method)
{
    PaymentRequest r;
    r.household = m_house;
    r.area = QStringLiteral("阳光小区");
    r.building = QStringLiteral("1幢");
    r.room = QStringLiteral("101");
    r.owner = QStringLiteral("张三");
    r.feeIds = fees;
    r.listedCount = int(fees.size());
    // A plain full payment: the listed, selected and tendered amounts all equal total and no
    // discount is set, so no change is expected. Money::fromDouble returns an optional that is
    // dereferenced here, so every total passed in must convert.
    r.listedTotal = r.selectedTotal = r.tendered = *Money::fromDouble(total);
    r.method = method;
    r.paidOn = m_today;
    r.today = m_today;
    r.operatorName = QStringLiteral("cashier");
    return r;
}

void TestCollectionRules::deposit(double amount)
{
    // Id 0 asks save to create a new movement. Passing an existing F_ID edits that movement
    // instead, as prepaymentsNeverGoBelowZero does.
    const RuleOutcome saved = PrepaymentAccounts(db(), AreaScope()).save(0, movement(amount), QStringLiteral("cashier"));
    QVERIFY2(saved.isDone(), qPrintable(saved.message));
}

PrepaymentMovement TestCollectionRules::movement(double amount) const
{
    PrepaymentMovement m;
    m.household = m_house;
    m.room = QStringLiteral("101");
    m.area = QStringLiteral("阳光小区");
    m.building = QStringLiteral("1幢");
    m.owner = QStringLiteral("张三");
    m.date = m.editDate = m_today;
    // The withdrawal flag is not set here, so the movement stays a deposit unless a test sets it.
    m.amount = *Money::fromDouble(amount);
    return m;
}

void TestCollectionRules::receiptNumbersFollowTheDay_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("next");

    // The only stored number is from the day before, so today's sequence starts at 001.
    QTest::newRow("first of the day") << QStringList{"20261212005"} << "20261213001";
    QTest::newRow("second of the day") << QStringList{"20261213001"} << "20261213002";
    // The sequence grows past three digits: after 999 comes 1000, not a wrap or a refusal.
    QTest::newRow("after 999") << QStringList{"20261213998", "20261213999"} << "202612131000";
    // As text, the 999 number sorts after the 1000 number, because 9 is greater than 1 in the
    // ninth character. Getting 1001 shows the next number comes from the numeric maximum, not the
    // string maximum.
    QTest::newRow("after 1000") << QStringList{"20261213999", "202612131000"} << "202612131001";
}

void TestCollectionRules::receiptNumbersFollowTheDay()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, next);
    // Each stored number is written both as a paid fee record's code and as a receipt row, the two
    // places a settled receipt leaves its number.
    for (const QString &code : stored) {
        const int fee = addFee(m_house, 1);
        exec(QStringLiteral("update T_wyFYrec set F_JFflag = 1, F_JFcode = :c where F_ID = :id"),
             {{QStringLiteral(":c"), code}, {QStringLiteral(":id"), fee}});
        exec(QStringLiteral("insert into T_wyFKrec(F_code,F_FKprice,F_mainID) values(:c,1,:h)"),
             {{QStringLiteral(":c"), code}, {QStringLiteral(":h"), m_house}});
    }
    const PaymentResult paid = Payments(db(), AreaScope()).take(request({addFee(m_house, 5)}, 5));
    QVERIFY2(paid.outcome.isDone(), qPrintable(paid.outcome.message));
    QCOMPARE(paid.receipt, next);
}

void TestCollectionRules::aPaymentSettlesTheTickedRecords()
{
    const int a = addFee(m_house, 120.5);
    const int b = addFee(m_house, 12.4);
    const int untouched = addFee(m_house, 99);
    // Worked example: the ticked fees are 120.5 + 12.4 = 132.9. Three records listed total 231.9
    // (with the untouched 99). The 2.90 discount makes 130.00 due, and 200.00 tendered leaves
    // 70.00 change.
    PaymentRequest r = request({a, b}, 132.9);
    r.listedCount = 3;
    r.listedTotal = Money::fromCents(23190);
    r.discount = Money::fromCents(290);
    r.tendered = Money::fromCents(20000);
    const PaymentResult paid = Payments(db(), AreaScope()).take(r);
    QVERIFY2(paid.outcome.isDone(), qPrintable(paid.outcome.message));
    QCOMPARE(value(QStringLiteral("select count(*) from T_wyFYrec where F_JFflag = 1 and F_JFcode = :c"),
                   {{QStringLiteral(":c"), paid.receipt}}),
             2);
    QCOMPARE(value(QStringLiteral("select COALESCE(F_JFflag,0) from T_wyFYrec where F_ID = :id"),
                   {{QStringLiteral(":id"), untouched}}),
             0);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("select F_XDnum, F_FKprice, F_YHprice, F_YSprice, F_SKprice, F_ZLprice, F_QFnum, F_OperName "
                             "from T_wyFKrec where F_code = :c"));
    q.bindValue(QStringLiteral(":c"), paid.receipt);
    // Selected columns: 0 record count, 1 fee sum, 2 discount, 3 amount due, 4 received (not
    // checked), 5 change, 6 listed count, 7 operator.
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toInt(), 2);
    // 120.5 + 12.4 is not exact in binary floating point, so the sum is compared within a
    // tolerance.
    QVERIFY(qAbs(q.value(1).toDouble() - 132.9) < 1e-9);
    QCOMPARE(q.value(2).toDouble(), 2.9);
    QCOMPARE(q.value(3).toDouble(), 130.0);
    QCOMPARE(q.value(5).toDouble(), 70.0);   // the change is stored
    // The listed count (3) is stored alongside the settled count (2). They differ when only some
    // listed records are ticked.
    QCOMPARE(q.value(6).toInt(), 3);
    QCOMPARE(q.value(7).toString(), QStringLiteral("cashier"));
    QCOMPARE(Reconciliation(db()).problems(), QStringList());
}

void TestCollectionRules::aRecordPaidOrChangedMeanwhileStopsThePayment_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("paid by another cashier")
        << "update T_wyFYrec set F_JFflag = 1, F_JFcode = 'X1' where F_ID = :id";
    QTest::newRow("amount changed in the payable-fee window")
        << "update T_wyFYrec set F_totalPrice = 80 where F_ID = :id";
    QTest::newRow("deleted") << "delete from T_wyFYrec where F_ID = :id";
}

void TestCollectionRules::aRecordPaidOrChangedMeanwhileStopsThePayment()
{
    QFETCH(QString, meanwhile);
    const int a = addFee(m_house, 50);
    const int b = addFee(m_house, 70);
    // The change is committed by another client before take starts. Payments must therefore
    // re-read the records rather than trust the request.
    QVERIFY(m_db->execAsAnotherClient(meanwhile, {{QStringLiteral(":id"), b}}));
    const PaymentResult paid = Payments(db(), AreaScope()).take(request({a, b}, 120));
    QCOMPARE(paid.outcome.status, RuleOutcome::Refused);
    QCOMPARE(paid.outcome.message, Payments::raceMessage());
    // Record a is still valid, but it stays unpaid too: a refused payment writes no receipt, no
    // settled flag, and no money trail line.
    QCOMPARE(value(QStringLiteral("select count(*) from T_wyFKrec")), 0);
    QCOMPARE(value(QStringLiteral("select COALESCE(F_JFflag,0) from T_wyFYrec where F_ID = :id"),
                   {{QStringLiteral(":id"), a}}),
             0);
    QCOMPARE(value(QStringLiteral("select count(*) from T_moneyTrail")), 0);
}

void TestCollectionRules::theAccountPaysOnlyWhatItHolds()
{
    deposit(100);
    const int a = addFee(m_house, 60);
    const int b = addFee(m_house, 50);
    Payments payments(db(), AreaScope());
    // The method is padded with spaces. The withdrawal row checked below shows it is still charged
    // to the prepayment account.
    const PaymentResult first = payments.take(request({a}, 60, QStringLiteral(" 预收款 ")));
    QVERIFY2(first.outcome.isDone(), qPrintable(first.outcome.message));
    QSqlQuery q(db());
    QVERIFY(q.exec(QStringLiteral("select F_price, F_operFlag, F_memo1, COALESCE(F_billCode,'') from T_YSKrec "
                                  "where F_operFlag = -1")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 60.0);
    QCOMPARE(q.value(2).toString(), QStringLiteral("支出物业费"));
    // The withdrawal for a payment is stored with no bill code. Only the refund written by a
    // cancellation carries the receipt number, as cancellingGivesEverythingBack checks.
    QCOMPARE(q.value(3).toString(), QString());
    // Releases the open result before the balance query runs on the same connection.
    q.finish();
    QCOMPARE(PrepaymentAccounts::balance(db(), m_house)->toDouble(), 40.0);

    const PaymentResult second = payments.take(request({b}, 50, QStringLiteral("预收款")));
    QCOMPARE(second.outcome.status, RuleOutcome::Refused);
    // 50 is asked for but 40.00 remains. The refusal names the available 4000 cents, and nothing
    // from the second attempt is stored.
    QCOMPARE(second.outcome.message, PrepaymentAccounts::overdrawnMessage(Money::fromCents(4000)));
    QCOMPARE(value(QStringLiteral("select count(*) from T_wyFKrec")), 1);
    QCOMPARE(value(QStringLiteral("select COALESCE(F_JFflag,0) from T_wyFYrec where F_ID = :id"),
                   {{QStringLiteral(":id"), b}}),
             0);
    QCOMPARE(PrepaymentAccounts::balance(db(), m_house)->toDouble(), 40.0);
    QCOMPARE(Reconciliation(db()).problems(), QStringList());
}

void TestCollectionRules::cancellingGivesEverythingBack()
{
    deposit(100);
    const int a = addFee(m_house, 60);
    const PaymentResult paid = Payments(db(), AreaScope()).take(request({a}, 60, QStringLiteral("预收款")));
    QVERIFY(paid.outcome.isDone());
    // Cancelling deletes the receipt, reopens its fee record, and returns the 60 to the account.
    const RuleOutcome cancelled = ReceiptCancellation(db()).cancel(paid.receipt, QStringLiteral("admin"), m_today);
    QVERIFY2(cancelled.isDone(), qPrintable(cancelled.message));
    QCOMPARE(value(QStringLiteral("select count(*) from T_wyFKrec")), 0);
    QCOMPARE(value(QStringLiteral("select count(*) from T_wyFYrec where COALESCE(F_JFflag,0) = 0 "
                                  "and COALESCE(F_JFcode,'') = ''")),
             1);
    QCOMPARE(PrepaymentAccounts::balance(db(), m_house)->toDouble(), 100.0);
    // The money comes back as a new deposit row (operFlag 1) carrying the cancelled receipt's
    // number, not by deleting the withdrawal.
    QCOMPARE(value(QStringLiteral("select count(*) from T_YSKrec where F_operFlag = 1 and F_billCode = :c"),
                   {{QStringLiteral(":c"), paid.receipt}}),
             1);
    QCOMPARE(Reconciliation(db()).problems(), QStringList());
    // A receipt that no longer exists cannot be cancelled a second time; the rule refuses it.
    QCOMPARE(ReceiptCancellation(db()).cancel(paid.receipt, QStringLiteral("admin"), m_today).status,
             RuleOutcome::Refused);

    // The next payment of the day does not take the cancelled receipt's number.
    const PaymentResult again = Payments(db(), AreaScope()).take(request({a}, 60));
    QVERIFY(again.outcome.isDone());
    QCOMPARE(paid.receipt, QStringLiteral("20261213001"));
    // After cancellation no receipt row or fee code holds the first number, yet numbering
    // continues at 002.
    QCOMPARE(again.receipt, QStringLiteral("20261213002"));
}

void TestCollectionRules::cancellingIsAllOrNothing()
{
    const int a = addFee(m_house, 60);
    const PaymentResult paid = Payments(db(), AreaScope()).take(request({a}, 60));
    QVERIFY(paid.outcome.isDone());
    // The database refuses to reopen fee records: the receipt must stay.
    if (TestDatabase::engine() == db::Engine::Sqlite) {
        exec(QStringLiteral("create trigger no_reopen before update of F_JFflag on T_wyFYrec "
                            "begin select raise(abort, 'refused'); end"));
    } else {
        // No binds are passed, so exec runs these statements unprepared, which DDL on PostgreSQL
        // requires.
        exec(QStringLiteral("create function no_reopen() returns trigger as $$ begin raise exception 'refused'; "
                            "end $$ language plpgsql"));
        exec(QStringLiteral("create trigger no_reopen before update on T_wyFYrec for each row "
                            "execute function no_reopen()"));
    }
    const RuleOutcome cancelled = ReceiptCancellation(db()).cancel(paid.receipt, QStringLiteral("admin"), m_today);
    // A database error gives Failed with a fixed message, unlike Refused, which these tests use
    // for rule checks.
    QCOMPARE(cancelled.status, RuleOutcome::Failed);
    QCOMPARE(cancelled.message, ReceiptCancellation::failedMessage());
    QCOMPARE(value(QStringLiteral("select count(*) from T_wyFKrec where F_code = :c"),
                   {{QStringLiteral(":c"), paid.receipt}}),
             1);
    // A clean reconciliation shows no part of the cancellation survived, since a deleted receipt
    // with its fee still settled would be reported.
    QCOMPARE(Reconciliation(db()).problems(), QStringList());
}

void TestCollectionRules::prepaymentsNeverGoBelowZero()
{
    deposit(100);
    PrepaymentAccounts accounts(db(), AreaScope());
    PrepaymentMovement out;
    out.household = m_house;
    out.area = QStringLiteral("阳光小区");
    out.date = out.editDate = m_today;
    out.withdrawal = true;
    out.amount = Money::fromCents(10001);
    // 100.01 out of 100.00 is refused, and the message names the 100.00 available.
    QCOMPARE(accounts.save(0, out, QStringLiteral("c")).message, PrepaymentAccounts::overdrawnMessage(Money::fromCents(10000)));
    out.amount = Money::fromCents(3000);
    const RuleOutcome taken = accounts.save(0, out, QStringLiteral("c"));
    QVERIFY(taken.isDone());

    // The lowest id is the 100 deposit made first, since ids grow with each insert.
    const int firstDeposit = value(QStringLiteral("select min(F_ID) from T_YSKrec"));
    PrepaymentMovement lowered = out;
    lowered.withdrawal = false;
    lowered.amount = Money::fromCents(2000);   // the deposit of 100 changed to 20 leaves −10
    // Editing an existing movement rechecks the whole balance: a deposit of 20 against the 30
    // withdrawn would leave −10.
    QCOMPARE(accounts.save(firstDeposit, lowered, QStringLiteral("c")).status, RuleOutcome::Refused);
    // Removing the deposit would leave −30, so it is refused as well.
    QCOMPARE(accounts.remove(firstDeposit, QStringLiteral("c")).status, RuleOutcome::Refused);
    lowered.amount = Money::fromCents(3000);
    // With the deposit changed to 30, the balance is 30 − 30 = 0, which is allowed.
    QVERIFY(accounts.save(firstDeposit, lowered, QStringLiteral("c")).isDone());
    QCOMPARE(PrepaymentAccounts::balance(db(), m_house)->toDouble(), 0.0);
    // The id returned by the earlier save identifies the withdrawal. Deleting it raises the
    // balance to 30, so no overdraft check can stop it.
    QVERIFY(accounts.remove(taken.id, QStringLiteral("c")).isDone());   // removing a withdrawal only adds

    out.amount = Money::fromCents(0);
    // A zero amount is refused before any balance check.
    QCOMPARE(accounts.save(0, out, QStringLiteral("c")).message, QStringLiteral("预收款金额不能为零！"));
    out.amount = Money::fromCents(500);
    out.area.clear();
    // With the area cleared, save is refused with this message.
    QCOMPARE(accounts.save(0, out, QStringLiteral("c")).message, QStringLiteral("当前房间编号不能为空！"));
    QCOMPARE(Reconciliation(db()).problems(), QStringList());
}

void TestCollectionRules::anAccountPaymentWaitsForAWithdrawalOfTheSameHousehold()
{
    deposit(100);
    const int fee = addFee(m_house, 100);

    // The prepayment window is taking the whole balance out, not yet committed.
    QSqlDatabase window = m_db->openAnotherConnection(QStringLiteral("prepayment window"));
    // A second connection opens a transaction guard on the prepayment table, standing in for the
    // prepayment window.
    auto withdrawal = std::make_unique<db::TransactionGuard>(window, QStringLiteral("T_YSKrec"));
    QVERIFY(withdrawal->isActive());
    // Takes the same per-household account lock that a payment from the account must acquire.
    QVERIFY(PrepaymentAccounts::lockAccount(*withdrawal, m_house));
    QSqlQuery out(window);
    out.prepare(QStringLiteral("insert into T_YSKrec(F_mainID,F_XQname,F_price,F_operFlag) values(:h,'阳光小区',100,-1)"));
    out.bindValue(QStringLiteral(":h"), m_house);
    // The withdrawal of the whole 100 stays uncommitted until commit below, so only a waiting
    // reader sees the balance drop to zero.
    QVERIFY(out.exec());

    PaymentResult paid;
    // The payment runs on another client's own connection. The lambda's db parameter hides the
    // member db(), so it uses that connection.
    OtherClient cashier(m_db->settings(), [&](QSqlDatabase db) {
        paid = Payments(db, AreaScope()).take(request({fee}, 100, PrepaymentAccounts::paymentMethod()));
    });
    // Passes only once the database shows a session blocked on a lock, proving the payment reached
    // the account lock before the withdrawal committed.
    QVERIFY2(OtherClient::waitUntilSomeoneWaits(db()), "the payment never waited for the account");
    QVERIFY(withdrawal->commit());
    // paid is written inside the lambda, so it may only be read after join.
    cashier.join();

    // Having waited, the payment sees a zero balance and is refused. Had it read the balance
    // without the lock, it would have paid 100 and left the account at −100.
    QCOMPARE(paid.outcome.message, PrepaymentAccounts::overdrawnMessage(Money()));
    QCOMPARE(PrepaymentAccounts::balance(db(), m_house), std::optional<Money>(Money()));
    QCOMPARE(value(QStringLiteral("select count(*) from T_wyFKrec")), 0);
}

// What the desk or a window hands over names an area of the operator's; the
// stored rows are of another one.
void TestCollectionRules::rulesCheckTheStoredRowsArea()
{
    const AreaScope sunnyOnly = AreaScope::restrictedTo({QStringLiteral("阳光小区")});
    const int fee = addFee(m_house, 50);
    deposit(80);
    const PaymentResult paid = Payments(db(), AreaScope()).take(request({addFee(m_house, 30)}, 30));
    QVERIFY(paid.outcome.isDone());
    // Every stored row, including the household itself, is moved to an area outside the restricted
    // scope. The requests below still name the allowed area.
    exec(QStringLiteral("update T_FCinfo set F_XQname = '翠湖花园'"));
    for (const char *table : {"T_wyFYrec", "T_wyFKrec", "T_YSKrec"})
        exec(QStringLiteral("update %1 set F_XQname = '翠湖花园'").arg(QLatin1String(table)));

    // The refusal comes from the stored rows' area, not the area named in the request, and the fee
    // stays unpaid.
    const PaymentResult payment = Payments(db(), sunnyOnly).take(request({fee}, 50));
    QCOMPARE(payment.outcome.message, WriteRefusals::areaOutOfScope());
    QCOMPARE(value(QStringLiteral("select COALESCE(F_JFflag,0) from T_wyFYrec where F_ID = :id"),
                   {{QStringLiteral(":id"), fee}}),
             0);

    // Cancellation under the same scope gets the delete form of the refusal, and the receipt row
    // remains.
    QCOMPARE(ReceiptCancellation(db(), sunnyOnly).cancel(paid.receipt, QStringLiteral("c"), m_today).message,
             WriteRefusals::areaOutOfScopeOnDelete());
    QCOMPARE(value(QStringLiteral("select count(*) from T_wyFKrec")), 1);

    const int movement = value(QStringLiteral("select min(F_ID) from T_YSKrec"));
    PrepaymentAccounts accounts(db(), sunnyOnly);
    PrepaymentMovement changed;
    changed.household = m_house;
    changed.area = QStringLiteral("阳光小区");
    changed.date = changed.editDate = m_today;
    changed.amount = Money::fromCents(100);
    // Editing a stored movement, adding one for the household, and deleting one are each refused.
    // The balance stays at the 80.00 deposited.
    QCOMPARE(accounts.save(movement, changed, QStringLiteral("c")).message, WriteRefusals::areaOutOfScope());
    // A new movement has no stored row yet; it is refused because the household's stored area is
    // out of scope.
    QCOMPARE(accounts.save(0, changed, QStringLiteral("c")).message, WriteRefusals::areaOutOfScope());
    QCOMPARE(accounts.remove(movement, QStringLiteral("c")).message, WriteRefusals::areaOutOfScopeOnDelete());
    QCOMPARE(PrepaymentAccounts::balance(db(), m_house), std::optional<Money>(Money::fromCents(8000)));
}

// A prepayment's voucher is typed by hand; a number in the day's receipt
// form must not move the day's receipt numbers on.
void TestCollectionRules::aVoucherNumberDoesNotSteerReceiptNumbers()
{
    PrepaymentMovement m;
    m.household = m_house;
    m.area = QStringLiteral("阳光小区");
    m.date = m.editDate = m_today;
    // Shaped like today's receipt number 999. Payment numbering must ignore prepayment vouchers.
    m.voucher = QStringLiteral("20261213999");
    m.amount = Money::fromCents(1000);
    QVERIFY(PrepaymentAccounts(db(), AreaScope()).save(0, m, QStringLiteral("c")).isDone());
    const PaymentResult paid = Payments(db(), AreaScope()).take(request({addFee(m_house, 5)}, 5));
    QVERIFY2(paid.outcome.isDone(), qPrintable(paid.outcome.message));
    // Numbering starts at 001 as though the voucher did not exist.
    QCOMPARE(paid.receipt, QStringLiteral("20261213001"));
}

void TestCollectionRules::reconciliationFindsWhatDisagrees()
{
    const int a = addFee(m_house, 60);
    const PaymentResult paid = Payments(db(), AreaScope()).take(request({a}, 60));
    QVERIFY(paid.outcome.isDone());
    QCOMPARE(Reconciliation(db()).problems(), QStringList());

    // The settled record's total no longer matches the receipt's 60, which is problem 0.
    exec(QStringLiteral("update T_wyFYrec set F_totalPrice = 61 where F_ID = :id"), {{QStringLiteral(":id"), a}});
    // Marked settled under a receipt number that has no receipt row, which is problem 1.
    const int orphan = addFee(m_house, 5);
    exec(QStringLiteral("update T_wyFYrec set F_JFflag = 1, F_JFcode = 'NONE' where F_ID = :id"),
         {{QStringLiteral(":id"), orphan}});
    // A raw withdrawal of 10 with no deposit leaves the balance at −10.00 (problem 2). It also
    // bypasses the money trail, which the trail check reports as problem 3.
    exec(QStringLiteral("insert into T_YSKrec(F_mainID,F_price,F_operFlag) values(:h,10,-1)"),
         {{QStringLiteral(":h"), m_house}});
    const QStringList problems = Reconciliation(db()).problems();
    // Problems come in a fixed order, one per check, so each index is tied to one broken rule.
    QCOMPARE(problems.size(), 4);
    QVERIFY(problems.at(0).contains(paid.receipt));
    QVERIFY(problems.at(1).contains(QStringLiteral("NONE")));
    QVERIFY(problems.at(2).contains(QStringLiteral("-10.00")));
    QVERIFY(problems.at(3).contains(QStringLiteral("资金流水")));
}

void TestCollectionRules::reconciliationChecksEachReceiptsArithmetic_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("problem");
    QTest::newRow("amount") << "update T_wyFKrec set F_FKprice = 61.5" << "与所结费用合计";
    QTest::newRow("record count") << "update T_wyFKrec set F_XDnum = 3" << "记载结清 3 笔费用，实际结清 2 笔";
    QTest::newRow("due") << "update T_wyFKrec set F_YSprice = 60.5" << "应收金额 60.50 不等于";
    QTest::newRow("change") << "update T_wyFKrec set F_ZLprice = 40.5" << "找零 40.50 不等于";
    QTest::newRow("record of another household")
        << "update T_wyFYrec set F_mainID = F_mainID + 1000 where F_ID = (select min(F_ID) from T_wyFYrec)"
        << "结清了 1 笔其他住户的费用";
}

// A receipt of 60.5 for two records, 0.5 off, 100 tendered: each figure
// changed alone is found, and the receipt as stored is clean.
void TestCollectionRules::reconciliationChecksEachReceiptsArithmetic()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, problem);
    // Worked example: 60.25 + 0.25 = 60.50 across two records, with 0.50 off, so 60.00 is due.
    // 100.00 tendered leaves 40.00 change. Each data row breaks exactly one of these figures, such
    // as 40.50 change against the expected 40.00.
    PaymentRequest r = request({addFee(m_house, 60.25), addFee(m_house, 0.25)}, 60.5);
    r.discount = Money::fromCents(50);
    r.tendered = Money::fromCents(10000);
    const PaymentResult paid = Payments(db(), AreaScope()).take(r);
    QVERIFY2(paid.outcome.isDone(), qPrintable(paid.outcome.message));
    QCOMPARE(Reconciliation(db()).problems(), QStringList());
    // These updates have no where clause, or pick the lowest fee id, and rely on this being the
    // only receipt in the database.
    exec(meanwhile);
    const QStringList problems = Reconciliation(db()).problems();
    // Only the first problem is checked. It must name the receipt and the broken figure; the whole
    // list is printed on failure.
    QVERIFY2(problems.size() >= 1 && problems.first().contains(paid.receipt) && problems.first().contains(problem),
             qPrintable(problems.join(QLatin1Char('\n'))));
}

VEL_DB_TEST_MAIN(TestCollectionRules)
#include "tst_collectionrules.moc"

void TestCollectionRules::aPaymentSendsFewRoundTrips()
{
    // FarConnection relays the connection and counts how many times the client waits for a reply.
    if (TestDatabase::engine() != db::Engine::Postgres)
        QSKIP("SQLite is in the process: a statement is no round trip");
    FarConnection proxy(m_db->settings());
    QString error;
    QVERIFY2(proxy.open(&error), qPrintable(error));
    QSqlDatabase farDb = proxy.db();

    // The first payment on a connection prepares its statements, before it
    // takes the lock; the next sends only what the work needs: the begin
    // with the receipt lock and the day's numbers, the writes, the commit.
    QStringList receipts;
    // The first turn prepares the connection's statements; only the second turn is measured
    // against the limit.
    for (int turn = 0; turn < 2; ++turn) {
        QList<int> fees;
        for (int i = 0; i < 12; ++i)
            fees << addFee(m_house, 10.5);
        PaymentResult paid;
        // Twelve fees of 10.5 make 126, the total passed. tripsOf counts only the trips made while
        // the lambda runs.
        const qint64 trips = proxy.tripsOf([&] { paid = Payments(farDb, AreaScope()).take(request(fees, 126)); });
        QVERIFY2(paid.outcome.isDone(), qPrintable(paid.outcome.message));
        receipts << paid.receipt;
        if (turn == 1)
            QVERIFY2(trips <= 3, qPrintable(QStringLiteral("payment: %1 round trips").arg(trips)));
    }
    // A cancellation likewise: the receipt read with the lock, the writes, the commit.
    for (int turn = 0; turn < 2; ++turn) {
        RuleOutcome cancelled;
        const qint64 trips = proxy.tripsOf([&] {
            // Each turn cancels one of the two receipts paid above, so both payments are undone.
            cancelled = ReceiptCancellation(farDb, AreaScope()).cancel(receipts.at(turn), QStringLiteral("cashier"), m_today);
        });
        QVERIFY2(cancelled.isDone(), qPrintable(cancelled.message));
        if (turn == 1)
            QVERIFY2(trips <= 3, qPrintable(QStringLiteral("cancellation: %1 round trips").arg(trips)));
    }
    // A deposit: the begin with the lock, the house's area, the account's
    // lock, its balance, the movement, its trail line, the commit.
    for (int turn = 0; turn < 2; ++turn) {
        RuleOutcome saved;
        const qint64 trips = proxy.tripsOf(
            [&] { saved = PrepaymentAccounts(farDb, AreaScope()).save(0, movement(50), QStringLiteral("cashier")); });
        QVERIFY2(saved.isDone(), qPrintable(saved.message));
        if (turn == 1)
            QVERIFY2(trips <= 7, qPrintable(QStringLiteral("deposit: %1 round trips").arg(trips)));
    }
    // Both receipts were cancelled, so all 24 fee records are open again, and the reconciliation,
    // read on the direct connection, finds nothing left over.
    QCOMPARE(value(QStringLiteral("select count(*) from T_wyFYrec where COALESCE(F_JFflag,0) = 0")), 24);
    QCOMPARE(Reconciliation(db()).problems(), QStringList());
}
