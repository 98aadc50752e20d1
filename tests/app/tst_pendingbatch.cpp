#include "app/rules/pendingbatch.h"
#include "dbtestmain.h"
#include "smalltables.h"
#include "testdatabase.h"

#include <QSqlQuery>

// The client-held change list of a grid: field rules, writing all or nothing,
// dropping everything, and rows deleted by another client.
class TestPendingBatch : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writesInsertsChangesAndDeletes();
    void fieldRulesRunWhoeverChangesAValue();
    void discardDropsEverything();
    void aRefusedRowLeavesNothingWritten_data();
    void aRefusedRowLeavesNothingWritten();
    void aBadColumnNameIsRefusedBeforeAnyStatement();

private:
    PendingBatch loadedOrder(const QString &code);
    std::unique_ptr<TestDatabase> m_db;
};

void TestPendingBatch::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    QVERIFY(smalltables::create(m_db->db()));
    QVERIFY(smalltables::addOrder(m_db->db(), QStringLiteral("A1"), QStringLiteral("first")));
    QVERIFY(smalltables::addLine(m_db->db(), QStringLiteral("A1"), QStringLiteral("bolt"), 2, 1.5));
    QVERIFY(smalltables::addLine(m_db->db(), QStringLiteral("A1"), QStringLiteral("nut"), 4, 0.25));
}

void TestPendingBatch::cleanup()
{
    m_db.reset();
}

PendingBatch TestPendingBatch::loadedOrder(const QString &code)
{
    PendingBatch batch(QStringLiteral("T_tstLine"));
    QSqlQuery q(m_db->db());
    q.prepare(QStringLiteral("select * from T_tstLine where F_code = :c order by F_item"));
    q.bindValue(QStringLiteral(":c"), code);
    q.exec();
    batch.load(q);
    return batch;
}

void TestPendingBatch::writesInsertsChangesAndDeletes()
{
    PendingBatch batch = loadedOrder(QStringLiteral("A1"));
    QCOMPARE(batch.rowCount(), 2);
    QVERIFY(!batch.hasChanges());

    QVERIFY(batch.setValue(0, QStringLiteral("F_qty"), 3));          // bolt changed
    batch.removeRow(1);                                               // nut deleted
    const int added = batch.appendRow({{QStringLiteral("F_code"), QStringLiteral("A1")},
                                       {QStringLiteral("F_item"), QStringLiteral("washer")},
                                       {QStringLiteral("F_qty"), 10},
                                       {QStringLiteral("F_total"), 1.2345}});
    QVERIFY(batch.hasChanges());
    QVERIFY(batch.isNew(added));
    QVERIFY(batch.id(added).isNull());
    // Nothing reaches the database before the write.
    QCOMPARE(smalltables::lines(m_db->db(), QStringLiteral("A1")), (QStringList{"bolt:2:3", "nut:4:1"}));

    const PendingBatch::WriteResult result = batch.write(m_db->db());
    QVERIFY2(result.ok(), qPrintable(result.error));
    QVERIFY(!batch.hasChanges());
    QVERIFY(!batch.id(added).isNull());
    // Only the changed column of a changed row is written; amounts are not rounded.
    QCOMPARE(smalltables::lines(m_db->db(), QStringLiteral("A1")), (QStringList{"bolt:3:3", "washer:10:1.2345"}));
}

void TestPendingBatch::fieldRulesRunWhoeverChangesAValue()
{
    PendingBatch batch = loadedOrder(QStringLiteral("A1"));
    int runs = 0;
    batch.addFieldRule({QStringLiteral("F_qty"), QStringLiteral("F_price")},
                       [&runs](PendingBatch &b, int row, const QString &) {
                           ++runs;
                           b.setValue(row, QStringLiteral("F_total"),
                                      b.value(row, QStringLiteral("F_qty")).toDouble()
                                          * b.value(row, QStringLiteral("F_price")).toDouble());
                       });
    // A value set by a rule runs the rules of its own column in turn ...
    batch.addFieldRule({QStringLiteral("F_total")}, [](PendingBatch &b, int row, const QString &) {
        b.setValue(row, QStringLiteral("F_item"), QStringLiteral("worth %1").arg(b.value(row, QStringLiteral("F_total")).toDouble()));
    });
    // ... but never those of a column whose rules are running: this one would go round for ever.
    batch.addFieldRule({QStringLiteral("F_item")}, [](PendingBatch &b, int row, const QString &) {
        b.setValue(row, QStringLiteral("F_qty"), b.value(row, QStringLiteral("F_qty")).toDouble() + 1);
    });

    batch.setValue(0, QStringLiteral("f_QTY"), 5);
    // qty 5 -> total 7.5 -> item -> qty 6 (the qty rules are running: no second round).
    QCOMPARE(batch.value(0, QStringLiteral("F_qty")).toDouble(), 6.0);
    QCOMPARE(batch.value(0, QStringLiteral("F_total")).toDouble(), 7.5);
    QCOMPARE(batch.value(0, QStringLiteral("F_item")).toString(), QStringLiteral("worth 7.5"));
    QCOMPARE(runs, 1);
    const int row = batch.appendRow({{QStringLiteral("F_price"), 0.125}, {QStringLiteral("F_qty"), 3}});
    QVERIFY(batch.value(row, QStringLiteral("F_total")).toDouble() >= 0.375);
    // Setting the same value again changes nothing and runs nothing.
    const int before = runs;
    batch.setValue(0, QStringLiteral("F_qty"), 6);
    QCOMPARE(runs, before);
}

void TestPendingBatch::discardDropsEverything()
{
    PendingBatch batch = loadedOrder(QStringLiteral("A1"));
    batch.setValue(0, QStringLiteral("F_qty"), 99);
    batch.removeRow(1);
    batch.appendRow({{QStringLiteral("F_item"), QStringLiteral("pin")}});
    batch.discard();
    QVERIFY(!batch.hasChanges());
    QCOMPARE(batch.rowCount(), 2);
    QCOMPARE(batch.value(0, QStringLiteral("F_qty")).toDouble(), 2.0);
    QCOMPARE(batch.value(1, QStringLiteral("F_item")).toString(), QStringLiteral("nut"));
    QVERIFY(batch.write(m_db->db()).ok());
    QCOMPARE(smalltables::lines(m_db->db(), QStringLiteral("A1")), (QStringList{"bolt:2:3", "nut:4:1"}));
}

void TestPendingBatch::aRefusedRowLeavesNothingWritten_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::newRow("a new row breaks the unique index") << "duplicate";
    QTest::newRow("a changed row was deleted by another client") << "gone";
    QTest::newRow("a deleted row was deleted by another client") << "gone delete";
}

void TestPendingBatch::aRefusedRowLeavesNothingWritten()
{
    QFETCH(QString, refusal);
    PendingBatch batch = loadedOrder(QStringLiteral("A1"));
    // Changes that come before the refused one in the write.
    batch.setValue(0, QStringLiteral("F_qty"), 7);
    batch.appendRow({{QStringLiteral("F_code"), QStringLiteral("A1")}, {QStringLiteral("F_item"), QStringLiteral("pin")}});

    QSqlQuery other(m_db->db());
    if (refusal == QLatin1String("duplicate")) {
        batch.appendRow({{QStringLiteral("F_code"), QStringLiteral("A1")}, {QStringLiteral("F_item"), QStringLiteral("nut")}});
    } else if (refusal == QLatin1String("gone")) {
        batch.setValue(1, QStringLiteral("F_qty"), 8);
        QVERIFY(other.exec(QStringLiteral("delete from T_tstLine where F_item = 'nut'")));
    } else {
        batch.removeRow(1);
        QVERIFY(other.exec(QStringLiteral("delete from T_tstLine where F_item = 'nut'")));
    }
    const QStringList before = smalltables::lines(m_db->db(), QStringLiteral("A1"));

    const PendingBatch::WriteResult result = batch.write(m_db->db());
    QVERIFY(!result.ok());
    QCOMPARE(result.status, refusal == QLatin1String("duplicate") ? PendingBatch::WriteResult::Failed
                                                                   : PendingBatch::WriteResult::Gone);
    QCOMPARE(smalltables::lines(m_db->db(), QStringLiteral("A1")), before);
    // The user still has every change, to correct it or to drop it.
    QVERIFY(batch.hasChanges());
    QCOMPARE(batch.value(0, QStringLiteral("F_qty")).toDouble(), 7.0);
}

void TestPendingBatch::aBadColumnNameIsRefusedBeforeAnyStatement()
{
    PendingBatch batch(QStringLiteral("T_tstLine; drop table T_tstOrder"));
    batch.load({QStringLiteral("F_ID"), QStringLiteral("F_item")}, {});
    batch.appendRow({{QStringLiteral("F_item"), QStringLiteral("x")}});
    QCOMPARE(batch.write(m_db->db()).status, PendingBatch::WriteResult::Failed);
    QSqlQuery q(m_db->db());
    QVERIFY(q.exec(QStringLiteral("select count(*) from T_tstOrder")));
}

VEL_DB_TEST_MAIN(TestPendingBatch)
#include "tst_pendingbatch.moc"
