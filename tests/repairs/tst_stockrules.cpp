/*
 * Checks the stock rules of RepairRecords and PartStore directly against a fresh test database for
 * each test. Tests create parts and repairs through the fixture helpers and read the results back
 * with stockOf, count and number. Failures in the middle of an operation are forced by
 * refuseWrites, which installs a database trigger that aborts matching writes. These tests show
 * that earlier statements of the same operation are rolled back. The last test uses a PartStore
 * restricted to one area; every other store and record set here is built with a default AreaScope.
 */
#include "app/rules/writerefusals.h"
#include "collection/rules/reconciliation.h"
#include "dbtestmain.h"
#include "repairfixture.h"
#include "repairs/rules/stock.h"
#include "repairs/rules/stockreconciliation.h"
#include "testdatabase.h"

#include <QSqlError>

using namespace repairs;
using namespace repairfixture;

// The stock of the spare parts without any window: repairs take their parts
// out of stock and give them back when deleted, all or nothing; parts of two
// areas that share a code stay apart; receipts and returns are relative and
// journalled; a change of a part never writes its stock; and the
// reconciliation traces every stock back to its history.
class TestStockRules : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aRepairUsesThePartOfItsOwnRow();
    void aRepairIsSavedWithAllItsStockOrNotAtAll_data();
    void aRepairIsSavedWithAllItsStockOrNotAtAll();
    void deletingARepairReturnsExactlyItsParts();
    void aDeleteWhoseStockFailsKeepsTheRepair();
    void olderPartsRowsAreFoundByTheirCode_data();
    void olderPartsRowsAreFoundByTheirCode();
    void receiptsAndReturnsAreJournalled_data();
    void receiptsAndReturnsAreJournalled();
    void aMovementWhoseJournalFailsMovesNoStock();
    void aNewPartStartsWithNoNegativeStock();
    void changingAPartKeepsAReceiptMadeMeanwhile();
    void aCodeIsUniqueWithinItsArea_data();
    void aCodeIsUniqueWithinItsArea();
    void reconciliationTracesEveryStock();
    void goodsMoveOnlyInTheOperatorsAreas();

private:
    // records() and store() build a new object on each call over the same connection, with a
    // default-constructed AreaScope.
    QSqlDatabase db() const { return m_db->db(); }
    RepairRecords records() const { return RepairRecords(db(), AreaScope()); }
    PartStore store() const { return PartStore(db(), AreaScope()); }
    void refuseWrites(const QString &event, const QString &table, const QString &when);
    void failUpdatesOf(int part);

    std::unique_ptr<TestDatabase> m_db;
};

void TestStockRules::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
}

void TestStockRules::cleanup()
{
    m_db.reset();
}

// Makes the database itself refuse a kind of write (update, insert) to a
// table wherever the condition on the new row holds.
void TestStockRules::refuseWrites(const QString &event, const QString &table, const QString &when)
{
    QSqlQuery q(db());
    // SQLite takes the condition directly as a WHEN clause, and raise(abort) aborts the statement.
    // Postgres needs a plpgsql function that tests the condition itself and returns new, so that
    // rows not matching still go through. Both engines use the name tst_fail, so a test can call
    // this only once.
    if (TestDatabase::engine() == db::Engine::Sqlite) {
        QVERIFY2(q.exec(QStringLiteral("create trigger tst_fail before %1 on %2 when %3 "
                                       "begin select raise(abort, 'refused by test'); end")
                            .arg(event, table, when)),
                 qPrintable(q.lastError().text()));
        return;
    }
    QVERIFY2(q.exec(QStringLiteral("create function tst_fail() returns trigger language plpgsql as $$ begin "
                                   "if %1 then raise exception 'refused by test'; end if; "
                                   "return new; end $$")
                        .arg(when)),
             qPrintable(q.lastError().text()));
    QVERIFY2(q.exec(QStringLiteral("create trigger tst_fail before %1 on %2 for each row execute function tst_fail()")
                        .arg(event, table)),
             qPrintable(q.lastError().text()));
}

void TestStockRules::failUpdatesOf(int part)
{
    // Only updates of the given part fail. For part 7 the condition is new.F_ID = 7, and updates
    // of other parts still succeed.
    refuseWrites(QStringLiteral("update"), QStringLiteral("T_PJinfo"), QStringLiteral("new.F_ID = %1").arg(part));
}

void TestStockRules::aRepairUsesThePartOfItsOwnRow()
{
    // Both parts share code "X" but sit in different areas. Which one loses stock shows whether
    // the repair goes by part id or by code.
    const int inA = addPart(db(), QStringLiteral("X"), QStringLiteral("阳光小区"), 10);
    const int inB = addPart(db(), QStringLiteral("X"), QStringLiteral("明月小区"), 10);
    QVERIFY(inA > 0 && inB > 0);
    QString code;
    // 3 units go from inA, 10 to 7, while inB stays at 10.
    const RuleOutcome saved = records().create(repair(), {use(inA, QStringLiteral("X"), 3)}, &code);
    QVERIFY2(saved.isDone(), qPrintable(saved.message));
    QCOMPARE(stockOf(db(), inA), 7.0);
    QCOMPARE(stockOf(db(), inB), 10.0);
    QCOMPARE(number(db(), QStringLiteral("select F_PJid from t_ZHBXdetail")), double(inA));
    QCOMPARE(number(db(), QStringLiteral("select F_wlPrice from t_ZHBX")), 30.0);
    QCOMPARE(number(db(), QStringLiteral("select F_totalprice from t_ZHBX")), 80.0);

    // Removing the repair puts the 3 units back, giving 10 again.
    QVERIFY(records().remove(saved.id).isDone());
    QCOMPARE(stockOf(db(), inA), 10.0);
    QCOMPARE(stockOf(db(), inB), 10.0);

    // A negative quantity would put parts into stock: refused.
    const RuleOutcome negative = records().create(repair(), {use(inA, QStringLiteral("X"), -2)});
    // The refused create must leave the stock at 10.
    QCOMPARE(negative.message, RepairRecords::negativeAmountMessage());
    QCOMPARE(stockOf(db(), inA), 10.0);
}

void TestStockRules::aRepairIsSavedWithAllItsStockOrNotAtAll_data()
{
    QTest::addColumn<bool>("statementFails");
    QTest::addColumn<QString>("message");
    // The second part fails in one of two ways: too little stock (2 held, 3 asked), or an update
    // refused by the trigger.
    QTest::newRow("the second part is short") << false << Stock::shortageMessage();
    QTest::newRow("the second stock statement fails") << true << QStringLiteral("保存失败，请检测数据库连接！");
}

void TestStockRules::aRepairIsSavedWithAllItsStockOrNotAtAll()
{
    QFETCH(bool, statementFails);
    QFETCH(QString, message);
    const int first = addPart(db(), QStringLiteral("P1"), QStringLiteral("阳光小区"), 10);
    // When the statement is set to fail, the second part holds 10, so only the trigger can stop
    // the save.
    const int second = addPart(db(), QStringLiteral("P2"), QStringLiteral("阳光小区"), statementFails ? 10 : 2);
    if (statementFails)
        failUpdatesOf(second);
    const RuleOutcome o =
        records().create(repair(), {use(first, QStringLiteral("P1"), 4), use(second, QStringLiteral("P2"), 3)});
    QVERIFY(!o.isDone());
    QCOMPARE(o.message, message);
    // The first part's update of 4 units must be undone, leaving 10. No repair header or detail
    // row may remain either.
    QCOMPARE(stockOf(db(), first), 10.0);
    QCOMPARE(stockOf(db(), second), statementFails ? 10.0 : 2.0);
    QCOMPARE(count(db(), QStringLiteral("t_ZHBX")), 0);
    QCOMPARE(count(db(), QStringLiteral("t_ZHBXdetail")), 0);
}

void TestStockRules::deletingARepairReturnsExactlyItsParts()
{
    const int pipe = addPart(db(), QStringLiteral("P1"), QStringLiteral("阳光小区"), 10);
    const int tap = addPart(db(), QStringLiteral("P2"), QStringLiteral("阳光小区"), 10);
    // The third row has part id 0 and no code. It takes no stock and is not stored as a detail
    // row.
    const RuleOutcome first = records().create(
        repair(), {use(pipe, QStringLiteral("P1"), 2), use(tap, QStringLiteral("P2"), 3), use(0, QString(), 5)});
    QVERIFY2(first.isDone(), qPrintable(first.message));
    QCOMPARE(count(db(), QStringLiteral("t_ZHBXdetail")), 2);   // the row without a code is left out
    const RuleOutcome second =
        records().create(repair(QStringLiteral("阳光小区"), QStringLiteral("002")), {use(pipe, QStringLiteral("P1"), 1)});
    QVERIFY(second.isDone());
    // The pipe is used by both repairs: 10 - 2 - 1 = 7. The tap is used only by the first: 10 - 3
    // = 7.
    QCOMPARE(stockOf(db(), pipe), 7.0);
    QCOMPARE(stockOf(db(), tap), 7.0);

    QVERIFY(records().remove(first.id).isDone());
    // Removing the first repair returns only its own 2 pipes and 3 taps, so the pipe comes to 9
    // (the second repair keeps 1) and the tap comes to 10.
    QCOMPARE(stockOf(db(), pipe), 9.0);
    QCOMPARE(stockOf(db(), tap), 10.0);
    QCOMPARE(count(db(), QStringLiteral("t_ZHBX")), 1);
    QCOMPARE(count(db(), QStringLiteral("t_ZHBXdetail")), 1);

    // Changing the remaining repair changes no stock.
    Repair changed = repair(QStringLiteral("阳光小区"), QStringLiteral("002"));
    changed.serviceFee = 80;
    changed.materials = 10;
    // With a service fee of 80 and materials of 10, the total becomes 90; the pipe stays at 9.
    QVERIFY(records().change(second.id, changed).isDone());
    QCOMPARE(stockOf(db(), pipe), 9.0);
    QCOMPARE(number(db(), QStringLiteral("select F_totalprice from t_ZHBX")), 90.0);
}

void TestStockRules::aDeleteWhoseStockFailsKeepsTheRepair()
{
    const int pipe = addPart(db(), QStringLiteral("P1"), QStringLiteral("阳光小区"), 10);
    const int tap = addPart(db(), QStringLiteral("P2"), QStringLiteral("阳光小区"), 10);
    const RuleOutcome saved =
        records().create(repair(), {use(pipe, QStringLiteral("P1"), 2), use(tap, QStringLiteral("P2"), 3)});
    QVERIFY(saved.isDone());
    // The tap's update is refused while the pipe is returned, so the whole removal must roll back.
    // The pipe stays at 8, and the header and both details remain.
    failUpdatesOf(tap);
    const RuleOutcome removed = records().remove(saved.id);
    QVERIFY(!removed.isDone());
    QCOMPARE(removed.message, RepairRecords::deleteFailedMessage());
    QCOMPARE(stockOf(db(), pipe), 8.0);
    QCOMPARE(count(db(), QStringLiteral("t_ZHBX")), 1);
    QCOMPARE(count(db(), QStringLiteral("t_ZHBXdetail")), 2);
}

void TestStockRules::olderPartsRowsAreFoundByTheirCode_data()
{
    QTest::addColumn<QString>("repairArea");
    QTest::addColumn<bool>("secondAreaHasTheCode");
    QTest::addColumn<double>("stockA");
    QTest::addColumn<double>("stockB");
    QTest::addColumn<bool>("deleted");
    // With only one part coded "X", the old row is matched and its 2 units return: 10 becomes 12.
    // stockB is not checked in that row, because no second part exists.
    QTest::newRow("a code of one part") << "明月小区" << false << 12.0 << -1.0 << true;
    // The repair's area is no guide: a part may share it with another of that code.
    QTest::newRow("a shared code, the repair's area") << "明月小区" << true << 10.0 << 10.0 << false;
    QTest::newRow("a shared code, another area") << "星河小区" << true << 10.0 << 10.0 << false;
}

void TestStockRules::olderPartsRowsAreFoundByTheirCode()
{
    QFETCH(QString, repairArea);
    QFETCH(bool, secondAreaHasTheCode);
    QFETCH(double, stockA);
    QFETCH(double, stockB);
    QFETCH(bool, deleted);
    const int a = addPart(db(), QStringLiteral("X"), QStringLiteral("阳光小区"), 10);
    // The second part is coded lowercase "x", and the rows expect it to collide with "X".
    const int b = secondAreaHasTheCode ? addPart(db(), QStringLiteral("x"), QStringLiteral("明月小区"), 10) : 0;
    // A repair written before parts rows named their part.
    QSqlQuery q(db());
    // The header and detail rows are written by hand, the detail carrying only a part code and no
    // part id.
    QVERIFY(q.prepare(QStringLiteral("insert into t_ZHBX(F_code,F_XQname,F_FZname) values('001',:area,'张三') "
                                     "returning F_ID")));
    q.bindValue(QStringLiteral(":area"), repairArea);
    QVERIFY(q.exec() && q.next());
    const int id = q.value(0).toInt();
    // finish releases the prepared statement's result, so q can run the next insert.
    q.finish();
    QVERIFY(q.exec(QStringLiteral("insert into t_ZHBXdetail(F_code,F_PJcode,F_amount) values('001','X',2)")));

    const RuleOutcome o = records().remove(id);
    QCOMPARE(o.isDone(), deleted);
    if (!deleted)
        QVERIFY(o.message.contains(QStringLiteral("不能删除")));
    QCOMPARE(count(db(), QStringLiteral("t_ZHBX")), deleted ? 0 : 1);
    QCOMPARE(stockOf(db(), a), stockA);
    if (b)
        QCOMPARE(stockOf(db(), b), stockB);
}

void TestStockRules::receiptsAndReturnsAreJournalled_data()
{
    QTest::addColumn<bool>("isReturn");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("stock");
    QTest::addColumn<QString>("message");
    // Stock starts at 10. Receiving 5 gives 15 and returning 10 gives 0. Returning 11 would go
    // below zero and is refused. A quantity of 0 is refused with its own message for each
    // direction.
    QTest::newRow("receive 5") << false << 5.0 << 15.0 << QString();
    QTest::newRow("return all") << true << 10.0 << 0.0 << QString();
    QTest::newRow("return one more") << true << 11.0 << 10.0 << Stock::shortageMessage();
    QTest::newRow("receive nothing") << false << 0.0 << 10.0 << QStringLiteral("进货数量必须大于0，请检查！");
    QTest::newRow("return nothing") << true << 0.0 << 10.0 << QStringLiteral("退货数量必须大于0，请检查！");
}

void TestStockRules::receiptsAndReturnsAreJournalled()
{
    QFETCH(bool, isReturn);
    QFETCH(double, quantity);
    QFETCH(double, stock);
    QFETCH(QString, message);
    const int part = addPart(db(), QStringLiteral("P1"), QStringLiteral("阳光小区"), 10, 12, 10);
    // Counted before the move, because addPart already writes a journal row, as the single row
    // expected after a failed journal shows.
    const int journalBefore = count(db(), QStringLiteral("T_pjJHrec"));
    const RuleOutcome o = store().move({part, isReturn, quantity, QStringLiteral("备注"), kToday}, QStringLiteral("clerk"));
    QCOMPARE(o.isDone() ? QString() : o.message, message);
    QCOMPARE(stockOf(db(), part), stock);
    QCOMPARE(count(db(), QStringLiteral("T_pjJHrec")), journalBefore + (message.isEmpty() ? 1 : 0));
    if (!message.isEmpty())
        return;
    QSqlQuery q(db());
    QVERIFY(q.exec(QStringLiteral("select F_PJcode, F_amount, F_OperFlag, F_price2, F_OperName, F_XQname, F_editDate "
                                  "from T_pjJHrec order by F_ID desc")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("P1"));
    QCOMPARE(q.value(1).toDouble(), quantity);
    // F_amount keeps the positive quantity; the direction is held only by F_OperFlag, 1 for a
    // receipt and -1 for a return.
    QCOMPARE(q.value(2).toInt(), isReturn ? -1 : 1);
    QCOMPARE(q.value(3).toDouble(), 10.0);
    QCOMPARE(q.value(4).toString(), QStringLiteral("clerk"));
    QCOMPARE(q.value(5).toString(), QStringLiteral("阳光小区"));
    QCOMPARE(q.value(6).toDate(), kToday);
}

void TestStockRules::aMovementWhoseJournalFailsMovesNoStock()
{
    const int part = addPart(db(), QStringLiteral("P1"), QStringLiteral("阳光小区"), 10);
    // Only journal rows of returns are refused, and the move below is a return of 4, so its stock
    // update must roll back.
    refuseWrites(QStringLiteral("insert"), QStringLiteral("T_pjJHrec"), QStringLiteral("new.F_OperFlag = -1"));
    const RuleOutcome o = store().move({part, true, 4, QString(), kToday}, QStringLiteral("clerk"));
    QCOMPARE(o.message, QStringLiteral("保存失败，请检测数据库连接！"));
    QCOMPARE(stockOf(db(), part), 10.0);
    // The one row left is the journal row written by addPart.
    QCOMPARE(count(db(), QStringLiteral("T_pjJHrec")), 1);
}

void TestStockRules::aNewPartStartsWithNoNegativeStock()
{
    // A new part with stock -1 is refused before anything is inserted, and the outcome names the
    // field to focus. The same part with stock 0 is then accepted.
    Part p = part(QStringLiteral("P1"), QStringLiteral("阳光小区"), -1);
    const RuleOutcome refused = store().save(0, p, QStringLiteral("admin"), kToday);
    QCOMPARE(refused.message, PartStore::negativeStockMessage());
    QCOMPARE(refused.focus, QStringLiteral("rceAmount"));
    QCOMPARE(count(db(), QStringLiteral("T_PJinfo")), 0);
    p.stock = 0;
    QVERIFY(store().save(0, p, QStringLiteral("admin"), kToday).isDone());
}

void TestStockRules::changingAPartKeepsAReceiptMadeMeanwhile()
{
    const int part = addPart(db(), QStringLiteral("P1"), QStringLiteral("阳光小区"), 10);
    // The window read the part with stock 10; another client receives 5.
    QSqlDatabase other = m_db->openAnotherConnection(QStringLiteral("other"));
    QVERIFY(PartStore(other, AreaScope()).move({part, false, 5, QString(), kToday}, QStringLiteral("clerk")).isDone());
    Part changed;
    changed.code = QStringLiteral("P1");
    changed.name = QStringLiteral("新名称");
    changed.type = QStringLiteral("水暖");
    changed.salePrice = 20;
    changed.purchasePrice = 15;
    changed.stock = 10;   // as loaded; never written for a changed part
    changed.area = QStringLiteral("阳光小区");
    // Saving with the stale stock of 10 must keep the 15 in the database while still writing the
    // other fields, such as the sale price of 20.
    QVERIFY(store().save(part, changed, QStringLiteral("admin"), kToday).isDone());
    QCOMPARE(stockOf(db(), part), 15.0);
    QCOMPARE(number(db(), QStringLiteral("select F_price1 from T_PJinfo")), 20.0);
    // The handle is cleared before removeDatabase, so Qt no longer sees the connection in use.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
}

void TestStockRules::aCodeIsUniqueWithinItsArea_data()
{
    QTest::addColumn<bool>("asChange");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("area");
    QTest::addColumn<bool>("saved");
    // Each case runs once as a new part and once as a change. A change renames a part "Q9" of the
    // given area to the given code.
    for (const bool asChange : {false, true}) {
        const QByteArray how = asChange ? "a changed part: " : "a new part: ";
        QTest::newRow(how + "same code, same area") << asChange << "P1" << "阳光小区" << false;
        // "p1" collides with "P1", so the uniqueness check ignores letter case.
        QTest::newRow(how + "same code in other letter case") << asChange << "p1" << "阳光小区" << false;
        QTest::newRow(how + "same code, other area") << asChange << "P1" << "明月小区" << true;
        QTest::newRow(how + "other code, same area") << asChange << "P2" << "阳光小区" << true;
    }
}

void TestStockRules::aCodeIsUniqueWithinItsArea()
{
    QFETCH(bool, asChange);
    QFETCH(QString, code);
    QFETCH(QString, area);
    QFETCH(bool, saved);
    // Every row starts from an existing part "P1" in the same area, which the new or renamed part
    // may clash with.
    QVERIFY(addPart(db(), QStringLiteral("P1"), QStringLiteral("阳光小区"), 1) > 0);
    if (!asChange) {
        QCOMPARE(addPart(db(), code, area, 1) > 0, saved);
        return;
    }
    const int other = addPart(db(), QStringLiteral("Q9"), area, 1);
    // A clash on change must come back with the duplicate-code message.
    const RuleOutcome changed = store().save(other, part(code, area), QStringLiteral("admin"), kToday);
    QCOMPARE(changed.isDone(), saved);
    if (!saved)
        QCOMPARE(changed.message, PartStore::duplicateCodeMessage());
}

void TestStockRules::reconciliationTracesEveryStock()
{
    // Part a ends at 10 + 6 - 5 = 11. Part b ends at 4 - 1 = 3 and is renamed from "X" to "Y", so
    // its history still sits under its old code.
    const int a = addPart(db(), QStringLiteral("X"), QStringLiteral("阳光小区"), 10);
    const int b = addPart(db(), QStringLiteral("X"), QStringLiteral("明月小区"), 4);
    QVERIFY(store().move({a, false, 6, QString(), kToday}, QStringLiteral("clerk")).isDone());
    QVERIFY(store().move({b, true, 1, QString(), kToday}, QStringLiteral("clerk")).isDone());
    QVERIFY(records().create(repair(), {use(a, QStringLiteral("X"), 5)}).isDone());
    // A part renamed into another code keeps its history.
    const Part renamed = part(QStringLiteral("Y"), QStringLiteral("明月小区"));
    QVERIFY(store().save(b, renamed, QStringLiteral("admin"), kToday).isDone());
    // No problems are reported, so the reconciliation follows b's history across the rename.
    QCOMPARE(collection::Reconciliation(db()).problems(), QStringList());

    QSqlQuery q(db());
    // a is pushed to 12 against the 11 its history gives, so the first problem names both numbers.
    // b is set to -1, which yields a negative-stock problem.
    QVERIFY(q.exec(QStringLiteral("update T_PJinfo set F_amount = F_amount + 1 where F_ID = %1").arg(a)));
    QVERIFY(q.exec(QStringLiteral("update T_PJinfo set F_amount = -1 where F_ID = %1").arg(b)));
    const QStringList problems = collection::Reconciliation(db()).problems();
    // Three problems are expected; only the first two are inspected.
    QCOMPARE(problems.size(), 3);
    QVERIFY2(problems.at(0).contains(QStringLiteral("12")) && problems.at(0).contains(QStringLiteral("11")),
             qPrintable(problems.join('\n')));
    QVERIFY2(problems.at(1).contains(QStringLiteral("为负")), qPrintable(problems.join('\n')));
}

// The receive/return dialog hands over a part id; the part as stored is of another area.
void TestStockRules::goodsMoveOnlyInTheOperatorsAreas()
{
    const int part = addPart(db(), QStringLiteral("X"), QStringLiteral("明月小区"), 10);
    // The clerk may work only in an area other than the part's.
    const PartStore clerk(db(), AreaScope::restrictedTo({QStringLiteral("阳光小区")}));
    // Both a receipt and a return of 2 must be refused with the out-of-scope message, leaving the
    // stock at 10.
    for (bool isReturn : {false, true}) {
        const RuleOutcome moved = clerk.move({part, isReturn, 2, QString(), QDate(2026, 12, 14)}, QStringLiteral("c"));
        QCOMPARE(moved.message, WriteRefusals::areaOutOfScope());
    }
    QCOMPARE(stockOf(db(), part), 10.0);
    // The same move through the default-scope store succeeds: 10 becomes 12.
    QVERIFY(store().move({part, false, 2, QString(), QDate(2026, 12, 14)}, QStringLiteral("c")).isDone());
    QCOMPARE(stockOf(db(), part), 12.0);
}

VEL_DB_TEST_MAIN(TestStockRules)
#include "tst_stockrules.moc"
