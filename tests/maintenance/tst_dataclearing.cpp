// The data clearing: the ticked groups are emptied together or not at all,
// behind one question, and each group takes exactly its tables.

#include "app/datamodule.h"
#include "dbtestmain.h"
#include "maintenance/rules/dataclearing.h"
#include "maintenance/tfrmdataclear.h"
#include "repairs/rules/partstore.h"
#include "repairs/rules/repairrecords.h"
#include "repairs/rules/stockreconciliation.h"
#include "restorefixture.h"
#include "scriptedmessages.h"

#include <QCheckBox>

#include <memory>

using namespace restoretest;

namespace {

// Returns the first column of the first row, or -1 when the query fails or yields no row, so a
// broken query can never pass for an emptied table (0) or a kept one (above 0).
int count(const QString &sql)
{
    QSqlQuery q;
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

// Sets every check box of the window and unticks each one whose text is not among the captions, so
// only the named groups are cleared; a caption that matches no box ticks nothing.
void tick(TFrmDataClear &window, const QStringList &captions)
{
    for (QCheckBox *box : window.findChildren<QCheckBox *>())
        box->setChecked(captions.contains(box->text()));
}

// The confirmation the form asks before any clearing; the tests compare the whole list of shown
// messages, so it must match word for word, line break included.
const QString kQuestion = QStringLiteral("数据清理，将删除所有列表框所选中的所有数据表的数据，\n"
                                         "建议您在清理之前，备份当前数据，真的要清除当前数据吗？");

}  // namespace

// Each test gets a freshly seeded database, ticks groups by their captions, and checks both the
// messages shown and which rows survive.
class TestDataClearing : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void groupTakesItsTables_data();
    void groupTakesItsTables();
    void clearingIsAllOrNothing();
    void questionGuardsTheClearing();
    void clearedRepairsLeaveTheirStockExplained();

private:
    // m_db owns the test database; m_data is pointed at its settings, so the form's clearing and
    // the current operator go through that connection.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TdmData> m_data;
};

// Runs before every test function and every data row, so each row starts from the same seed: one
// row per table, plus paired rows that let each group show what it must keep.
void TestDataClearing::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    m_data = std::make_unique<TdmData>();
    m_data->UseConnection(m_db->settings());
    QVERIFY(run(QStringLiteral("insert into T_PJinfo(F_code) values('P01')")));
    QVERIFY(run(QStringLiteral("insert into T_pjJHrec(F_PJcode) values('P01')")));
    QVERIFY(run(QStringLiteral("insert into t_code(F_type, F_name) values('SKtype', '现金')")));
    // The paid ordinary fee (F_GTflag 0) carries the receipt code of the T_wyFKrec row below,
    // while the next fee is unpaid with F_GTflag 1; clearing payments must unpay the first, and
    // clearing payable fees must leave the second.
    QVERIFY(run(QStringLiteral("insert into T_wyFYrec(F_GTflag, F_JFflag, F_JFcode) values(0, 1, '20260101001')")));
    QVERIFY(run(QStringLiteral("insert into T_wyFYrec(F_GTflag, F_JFflag, F_JFcode) values(1, 0, '')")));
    QVERIFY(run(QStringLiteral("insert into T_wyFKrec(F_code) values('20260101001')")));
    QVERIFY(run(QStringLiteral("insert into T_XQinfo(F_code, F_name) values('001', '东区')")));
    // One money-trail row of each kind, so clearing payments or prepayments can be seen to take
    // only its own kind.
    QVERIFY(run(QStringLiteral("insert into T_moneyTrail(F_kind, F_receipt, F_amount) values('收款', '20260101001', 10)")));
    QVERIFY(run(QStringLiteral("insert into T_moneyTrail(F_kind, F_mainID, F_amount) values('预收款', 1, 50)")));
    // The prepayment shares F_mainID 1 and amount 50 with the prepayment trail line above it.
    QVERIFY(run(QStringLiteral("insert into T_YSKrec(F_mainID, F_price, F_operFlag) values(1, 50, 1)")));
}

void TestDataClearing::cleanup()
{
    // Released in reverse order of creation, the data module before the database its connection
    // was set from.
    m_data.reset();
    m_db.reset();
}

void TestDataClearing::groupTakesItsTables_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("emptied");     // counts that drop to 0
    QTest::addColumn<QStringList>("kept");        // counts that stay above 0
    QTest::newRow("parts and their journal")
        << QStringLiteral("配件管理")
        << QStringList{QStringLiteral("select count(*) from T_PJinfo"), QStringLiteral("select count(*) from T_pjJHrec")}
        << QStringList{QStringLiteral("select count(*) from T_XQinfo")};
    // The kept count relies on the fresh database already holding sftype rows, since init adds
    // only an SKtype row.
    QTest::newRow("code lists keep the fee types")
        << QStringLiteral("选项...") << QStringList{QStringLiteral("select count(*) from t_code where F_type <> 'sftype'")}
        << QStringList{QStringLiteral("select count(*) from t_code where F_type = 'sftype'")};
    // Payments go with their receipts and their trail kind, but the fee rows themselves stay, with
    // F_JFflag back to 0 and F_JFcode empty.
    QTest::newRow("payments make every fee unpaid")
        << QStringLiteral("住户交费记录")
        << QStringList{QStringLiteral("select count(*) from T_wyFKrec"),
                       QStringLiteral("select count(*) from T_wyFYrec where F_JFflag <> 0 or F_JFcode <> ''"),
                       QStringLiteral("select count(*) from T_moneyTrail where F_kind = '收款'")}
        << QStringList{QStringLiteral("select count(*) from T_wyFYrec"),
                       QStringLiteral("select count(*) from T_moneyTrail where F_kind = '预收款'")};
    QTest::newRow("prepayments and their trail")
        << QStringLiteral("住户预交款")
        << QStringList{QStringLiteral("select count(*) from T_YSKrec"),
                       QStringLiteral("select count(*) from T_moneyTrail where F_kind = '预收款'")}
        << QStringList{QStringLiteral("select count(*) from T_moneyTrail where F_kind = '收款'")};
    QTest::newRow("ordinary payable fees only")
        << QStringLiteral("物业应交费用") << QStringList{QStringLiteral("select count(*) from T_wyFYrec where F_GTflag = 0")}
        << QStringList{QStringLiteral("select count(*) from T_wyFYrec where F_GTflag = 1")};
}

void TestDataClearing::groupTakesItsTables()
{
    QFETCH(QString, group);
    QFETCH(QStringList, emptied);
    QFETCH(QStringList, kept);
    // The question is accepted here, as the success message that follows it in the expected list
    // shows.
    ScriptedMessages messages;
    TFrmDataClear window;
    tick(window, {group});
    QVERIFY(window.clearTicked());
    QCOMPARE(messages.texts(), (QStringList{kQuestion, QStringLiteral("数据清理成功！")}));
    // QVERIFY2 prints the failing query, so a broken data row names the table at fault.
    for (const QString &sql : emptied)
        QVERIFY2(count(sql) == 0, qPrintable(sql));
    for (const QString &sql : kept)
        QVERIFY2(count(sql) > 0, qPrintable(sql));
}

void TestDataClearing::clearingIsAllOrNothing()
{
    // The journal of the parts refuses to be emptied, after the areas and
    // the parts themselves went.
    QSqlQuery q;
    // The SQLite trigger aborts inside the delete itself; PostgreSQL needs a trigger function
    // first, so the same refusal takes two statements there.
    if (TestDatabase::engine() == db::Engine::Sqlite) {
        QVERIFY(q.exec(QStringLiteral("create trigger keep_journal before delete on T_pjJHrec "
                                      "begin select raise(abort, 'kept'); end")));
    } else {
        QVERIFY(q.exec(QStringLiteral("create function keep_journal() returns trigger language plpgsql as "
                                      "$$ begin raise exception 'kept'; end $$")));
        QVERIFY(q.exec(QStringLiteral("create trigger keep_journal before delete on T_pjJHrec "
                                      "for each row execute function keep_journal()")));
    }
    // The snapshot is taken after the trigger exists, so the comparison below sees only what the
    // clearing changed.
    const QStringList before = snapshot();
    ScriptedMessages messages;
    TFrmDataClear window;
    tick(window, {QStringLiteral("楼宇信息资料"), QStringLiteral("配件管理"), QStringLiteral("建议意见")});
    QVERIFY(!window.clearTicked());
    QCOMPARE(messages.texts(), (QStringList{kQuestion, QStringLiteral("操作失败，请检查连接...")}));
    // Equal snapshots mean the areas and parts deleted before the journal refused were put back,
    // not only that the journal stayed.
    QCOMPARE(snapshot(), before);
}

void TestDataClearing::questionGuardsTheClearing()
{
    const QStringList before = snapshot();
    TFrmDataClear window;
    window.tickAll(true);
    {
        ScriptedMessages messages(AnswerNo);
        // Answering no stops everything: only the question is shown, clearTicked returns false,
        // and no row changes.
        QVERIFY(!window.clearTicked());
        QCOMPARE(messages.texts(), QStringList{kQuestion});
        QCOMPARE(snapshot(), before);
    }
    // Nothing ticked: the question, then success with nothing changed.
    window.tickAll(false);
    ScriptedMessages messages;
    QVERIFY(window.clearTicked());
    QCOMPARE(messages.texts(), (QStringList{kQuestion, QStringLiteral("数据清理成功！")}));
    QCOMPARE(snapshot(), before);
}

// The parts a cleared repair used stay out of stock; a journal line of the
// clearing operator explains it, so the stock still reconciles.
void TestDataClearing::clearedRepairsLeaveTheirStockExplained()
{
    QSqlDatabase db = m_db->db();
    repairs::Part part;
    part.code = QStringLiteral("P02");
    part.name = QStringLiteral("水管");
    part.type = QStringLiteral("水暖");
    part.salePrice = part.purchasePrice = 10;
    part.stock = 10;
    part.area = QStringLiteral("东区");
    // Part P02 enters with a stock of 10 in the same area the repair below uses.
    const RuleOutcome saved = repairs::PartStore(db, AreaScope()).save(0, part, QStringLiteral("admin"), QDate(2026, 12, 1));
    QVERIFY(saved.isDone());
    repairs::Repair repair;
    repair.code = QStringLiteral("001");
    repair.area = part.area;
    repair.owner = QStringLiteral("张三");
    repair.reported = QDate(2026, 12, 2);
    repairs::RepairPart used;
    used.partId = saved.id;
    used.code = part.code;
    used.amount = 3;
    used.price = 10;
    used.total = 30;
    // The repair uses 3 of the part, so 3 units have left the stock through a record the clearing
    // will remove.
    QVERIFY(repairs::RepairRecords(db, AreaScope()).create(repair, {used}).isDone());

    // The clearing signs its journal line with this operator, which the F_OperName check below
    // relies on.
    m_data->SetCurrentOperator(QStringLiteral("clerk"));
    ScriptedMessages messages;
    TFrmDataClear window;
    tick(window, {QStringLiteral("报修管理")});
    QVERIFY(window.clearTicked());
    QCOMPARE(count(QStringLiteral("select count(*) from t_ZHBXdetail")), 0);
    QSqlQuery q(db);
    // Exactly one journal row with F_OperFlag -2 must exist, holding the 3 used units of P02 under
    // the clearing operator.
    QVERIFY(q.exec(QStringLiteral("select F_amount, F_OperName, F_PJcode from T_pjJHrec where F_OperFlag = -2")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 3.0);
    QCOMPARE(q.value(1).toString(), QStringLiteral("clerk"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("P02"));
    QVERIFY(!q.next());
    QStringList problems;
    QString error;
    // With the repair gone, the journal line has to account for the 3 missing units for the
    // reconciliation to report no problems; the error text is printed if the check itself fails.
    QVERIFY2(repairs::StockReconciliation::check(db, &problems, &error), qPrintable(error));
    QCOMPARE(problems, QStringList());
}

VEL_DB_TEST_MAIN(TestDataClearing)
#include "tst_dataclearing.moc"
