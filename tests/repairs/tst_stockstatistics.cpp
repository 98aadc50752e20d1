#include "app/rules/clausebuilder.h"
#include "dbtestmain.h"
#include "repairfixture.h"
#include "repairs/rules/stockstatistics.h"
#include "testdatabase.h"

#include <QSqlError>

using namespace repairs;
using namespace repairfixture;

// The stock statistics against figures worked out by hand: two residential
// areas hold a part with the same code, each counted on its own.
class TestStockStatistics : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void figuresOfEveryPart_data();
    void figuresOfEveryPart();

private:
    QSqlDatabase db() const { return m_db->db(); }

    std::unique_ptr<TestDatabase> m_db;
};

void TestStockStatistics::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    QSqlDatabase d = db();
    const PartStore store(d, AreaScope());
    const RepairRecords records(d, AreaScope());
    // 阳光小区 X: 10 + 10 received - 2 returned - 3 used at half the list price.
    const int a = addPart(d, QStringLiteral("X"), QStringLiteral("阳光小区"), 10, 10, 6);
    QVERIFY(store.move({a, false, 10, QString(), kToday}, QStringLiteral("clerk")).isDone());
    QVERIFY(store.move({a, true, 2, QString(), kToday}, QStringLiteral("clerk")).isDone());
    QVERIFY(records.create(repair(), {use(a, QStringLiteral("X"), 3, 5)}).isDone());
    // 明月小区 X: 4 + 1 received - 1 used at the list price.
    const int b = addPart(d, QStringLiteral("X"), QStringLiteral("明月小区"), 4, 20, 12);
    QVERIFY(store.move({b, false, 1, QString(), kToday}, QStringLiteral("clerk")).isDone());
    QVERIFY(records.create(repair(QStringLiteral("明月小区"), QStringLiteral("002")), {use(b, QStringLiteral("X"), 1, 20)})
                .isDone());
    // 阳光小区 Z: no movement at all.
    QVERIFY(addPart(d, QStringLiteral("Z"), QStringLiteral("阳光小区"), 7, 3, 2) > 0);
    // A repair of 阳光小区 written before parts rows named their part: its
    // code is shared by two parts, so it counts for neither (the repair's
    // area is no guide, a part may have moved to another area).
    QSqlQuery q(d);
    QVERIFY(q.exec(QStringLiteral("insert into t_ZHBX(F_code,F_XQname,F_FZname) values('003','阳光小区','李四')")));
    QVERIFY(q.exec(QStringLiteral("insert into t_ZHBXdetail(F_code,F_PJcode,F_amount,F_totalprice) "
                                  "values('003','X',1,10)")));
}

void TestStockStatistics::cleanup()
{
    m_db.reset();
}

void TestStockStatistics::figuresOfEveryPart_data()
{
    QTest::addColumn<QString>("areaCriterion");
    QTest::addColumn<QStringList>("rows");
    // code area | stock value | received returned used | used charged, at list price | ratio
    const QString a = QStringLiteral("X 阳光小区 | 15 90 | 10 2 3 | 15 30 | 0.5");
    const QString b = QStringLiteral("X 明月小区 | 4 48 | 1 0 1 | 20 20 | 1");
    const QString z = QStringLiteral("Z 阳光小区 | 7 14 | 0 0 0 | 0 0 | -");
    QTest::newRow("every part") << QString() << QStringList{b, a, z};
    QTest::newRow("one area") << QStringLiteral("明月") << QStringList{b};
}

void TestStockStatistics::figuresOfEveryPart()
{
    QFETCH(QString, areaCriterion);
    QFETCH(QStringList, rows);
    ClauseBuilder criteria;
    criteria.addLike(QStringLiteral("F_XQname"), ClauseBuilder::Match::Contains, areaCriterion);
    BoundStatement condition;
    criteria.appendTo(condition);
    QString error;
    QVERIFY2(StockStatistics::build(db(), condition, &error), qPrintable(error));
    QSqlQuery q(db());
    QVERIFY2(q.exec(StockStatistics::resultSelect() + QLatin1Char(' ') + StockStatistics::resultOrder()),
             qPrintable(q.lastError().text()));
    QStringList shown;
    const auto n = [&q](const char *field) { return QString::number(q.value(QString::fromLatin1(field)).toDouble()); };
    while (q.next())
        shown << QStringLiteral("%1 %2 | %3 %4 | %5 %6 %7 | %8 %9 | %10")
                     .arg(q.value(QStringLiteral("F_code")).toString(), q.value(QStringLiteral("F_XQname")).toString(),
                          n("F_amount"), n("F_totalprice"), n("F_enter"), n("F_out"), n("F_sale"), n("F_salePrice"),
                          n("F_beginPrice"))
                     .arg(q.value(QStringLiteral("F_rate")).isNull() ? QStringLiteral("-") : n("F_rate"));
    // Sorted by code, then area: 明月 sorts before 阳光 by code point on both engines.
    std::sort(shown.begin(), shown.end());
    std::sort(rows.begin(), rows.end());
    QCOMPARE(shown, rows);
}

VEL_DB_TEST_MAIN(TestStockStatistics)
#include "tst_stockstatistics.moc"
