/*
 * Checks the fees::FeeCrossTable functions against the fixture estate, which is rebuilt in a fresh
 * TestDatabase before every test. Each test fills tempFYrec or tempJYrec through fillPayable,
 * fillPayments or fillAnalysis and reads the table back with rows(). rows() turns each row into
 * colon-joined text and sorts the list, so the expectations do not depend on row order. A request
 * carries the fee item names from feeItemNames as its columns, plus a level, and optionally
 * criteria, a minimum total, a per-deadline split or an area scope.
 */
#include "app/rules/clausebuilder.h"
#include "dbtestmain.h"
#include "feestatisticsfixture.h"
#include "fees/rules/feecrosstable.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace feestatisticsfixture;
namespace ct = fees::FeeCrossTable;

// The fee cross tables over the small estate of the fixture: what is due per
// household, building and area (every record), what was paid (receipts
// only), the months payments came in, and the business analysis of a period
// with its arrears; each connection with its own scratch tables.
class TestFeeCrossTable : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void feeItemsGiveTheColumnsInTheirOrder();
    void payableFeesAtEachLevel_data();
    void payableFeesAtEachLevel();
    void payableDetailPerDeadlineAndItsLimits();
    void paymentsCountPaidRecordsOnly_data();
    void paymentsCountPaidRecordsOnly();
    void paymentsByMonthFollowTheFilters();
    void analysisShowsArrearsOfThePeriodAndAtItsEnd();
    void analysisWithoutDatesHoldsEverythingInTheOpening();
    void aRestrictedOperatorCountsOnlyHisAreas();
    void twoClientsKeepTheirOwnResults();

private:
    // Rows of a scratch table as "key:values", sorted.
    static QStringList rows(QSqlDatabase db, const QString &sql);
    static QStringList crossRows(QSqlDatabase db);
    // Builds a request at the given level whose columns are every fee item name in the test
    // database, with no criteria.
    ct::Request request(ct::Level level = ct::Level::Household) const;

    // Created in init and dropped in cleanup, so each test starts from the fixture estate alone.
    std::unique_ptr<TestDatabase> m_db;
    Estate m_estate;
};

void TestFeeCrossTable::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    // build() writes through the default connection, so it must run after the test database
    // exists. Eight ids confirm that every record was written and every receipt marked its
    // records.
    m_estate = build();
    QCOMPARE(m_estate.records.size(), 8);
}

void TestFeeCrossTable::cleanup()
{
    m_db.reset();
}

// Returns the single entry "failed" on a bad query, so the comparison shows a mismatch rather than
// an empty result.
QStringList TestFeeCrossTable::rows(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        qWarning("%s", qPrintable(sql));
        return {QStringLiteral("failed")};
    }
    QStringList out;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            bool number = false;
            const double d = v.toDouble(&number);
            // Numbers print through QString::number, so 100.0 becomes "100" and 10.1 stays "10.1".
            // Values the driver returns as strings stay as typed text, even when they look like
            // numbers.
            values << (number && v.typeId() != QMetaType::QString ? QString::number(d) : v.toString());
        }
        out << values.join(QLatin1Char(':'));
    }
    // Sorting makes the comparison independent of the order in which the table returns its rows.
    out.sort();
    return out;
}

// Area/building/room, households, the columns of items 1, 2, 15, 16 and the total.
QStringList TestFeeCrossTable::crossRows(QSqlDatabase db)
{
    return rows(db, QStringLiteral("select F_XQname, F_LDcode, F_FZcode, F_MainID, F_SZ1, F_SZ2, F_SZ15, F_SZ16, "
                                   "F_totalPrice from tempFYrec"));
}

ct::Request TestFeeCrossTable::request(ct::Level level) const
{
    ct::Request r;
    r.feeItems = ct::feeItemNames(m_db->db());
    r.level = level;
    return r;
}

void TestFeeCrossTable::feeItemsGiveTheColumnsInTheirOrder()
{
    bool ok = false;
    const QStringList names = ct::feeItemNames(m_db->db(), &ok);
    QVERIFY(ok);
    QCOMPARE(names.size(), 16);
    QCOMPARE(names.first(), item(1));
    QCOMPARE(names.last(), item(16));

    // The table grows to the sixteenth column and keeps the fifteen templates print.
    QString error;
    // fillPayable runs here only to create tempFYrec, whose set of columns follows the item list.
    QVERIFY2(ct::fillPayable(m_db->db(), request(), &error), qPrintable(error));
    QSqlQuery q(m_db->db());
    // The condition 1 = 0 returns no rows but still gives the record's column names.
    QVERIFY(q.exec(QStringLiteral("select * from tempFYrec where 1 = 0")));
    // Sixteen items give columns F_SZ1 to F_SZ16 and nothing beyond them.
    QVERIFY(q.record().indexOf(QStringLiteral("F_SZ16")) >= 0);
    QVERIFY(q.record().indexOf(QStringLiteral("F_SZ17")) < 0);
}

void TestFeeCrossTable::payableFeesAtEachLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("expected");
    // Every record counts, paid or not; the sixteenth item's money is in the totals.
    // The household rows name their houses, known only when the test runs.
    QTest::newRow("household") << int(ct::Level::Household) << QStringList();
    // 阳光小区 1幢 adds up h1 and h2: 2 households, item 16 is 50 + 20 = 70, and the total is 100 + 30
    // + 70 = 200. Building rows leave the room code empty.
    QTest::newRow("building") << int(ct::Level::Building)
                              << QStringList{"月亮小区:10幢::1:40:0:0:70:110", "阳光小区:1幢::2:100:30:0:70:200",
                                             "阳光小区:2幢::1:80:0:0:0:80"};
    // 阳光小区 adds up h1, h2 and h3: 3 households, item 1 is 100 + 80 = 180, and the total is 280.
    // Together with 月亮小区's 110, that is the same 390 as the household rows.
    QTest::newRow("area") << int(ct::Level::Area)
                          << QStringList{"月亮小区:::1:40:0:0:70:110", "阳光小区:::3:180:30:0:70:280"};
}

void TestFeeCrossTable::payableFeesAtEachLevel()
{
    QFETCH(int, level);
    QFETCH(QStringList, expected);
    // h1 totals 100 + 30 + 50 = 180. r8's 999 is in no column and not in the total, because no fee
    // item carries its name.
    if (ct::Level(level) == ct::Level::Household)
        expected = {QStringLiteral("月亮小区:10幢:101:%1:40:0:0:70:110").arg(m_estate.h4),
                    QStringLiteral("阳光小区:1幢:101:%1:100:30:0:50:180").arg(m_estate.h1),
                    QStringLiteral("阳光小区:1幢:102:%1:0:0:0:20:20").arg(m_estate.h2),
                    QStringLiteral("阳光小区:2幢:201:%1:80:0:0:0:80").arg(m_estate.h3)};
    QString error;
    QVERIFY2(ct::fillPayable(m_db->db(), request(ct::Level(level)), &error), qPrintable(error));
    expected.sort();
    QCOMPARE(crossRows(m_db->db()), expected);
    // Only the rows of the level are left.
    QCOMPARE(rows(m_db->db(), QStringLiteral("select sum(F_totalPrice) from tempFYrec")), QStringList{"390"});
}

void TestFeeCrossTable::payableDetailPerDeadlineAndItsLimits()
{
    QSqlDatabase db = m_db->db();
    ct::Request r = request();
    r.perDeadline = true;
    QString error;
    // With perDeadline, each household gets one row per deadline. h1 has 2026-11-10 (r1 and r2
    // together) and 2026-12-10; h2 and h3 have one each; h4 has 2026-10-10 and 2026-12-05. That
    // makes six rows, and r8 adds none.
    QVERIFY2(ct::fillPayable(db, r, &error), qPrintable(error));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("select count(*) from tempFYrec")) && q.next());
    QCOMPARE(q.value(0).toInt(), 6);
    q.finish();

    // "应交费用超过": rows whose total reaches the amount.
    r.minTotal = Money::fromCents(10000);
    QVERIFY2(ct::fillPayable(db, r, &error), qPrintable(error));
    QCOMPARE(rows(db, QStringLiteral("select F_FZcode, F_XQname, F_SZ1, F_SZ16, F_totalPrice from tempFYrec")),
             QStringList{"101:阳光小区:100:50:150"});
    // Ten bills of 10.10 owe 101 exactly, though their binary sum falls short.
    for (int i = 0; i < 10; ++i)
        addRecord(m_estate.h3, item(2), 10.10, {2026, 12, 16});
    // The ten bills add a seventh deadline row, h3 on 2026-12-16, totalling 101. At 101.00 both
    // that row and h1's 150 qualify, while h3's 80 on 2026-12-15 stays a separate row below the
    // minimum.
    r.minTotal = Money::fromCents(10100);
    QVERIFY2(ct::fillPayable(db, r, &error), qPrintable(error));
    QCOMPARE(rows(db, QStringLiteral("select F_FZcode from tempFYrec order by F_FZcode")), (QStringList{"101", "201"}));
    // The expected result shows that this threshold lies above h3's 101 but no higher than h1's
    // 150.
    r.minTotal = Money::fromUnits(1010001);
    QVERIFY2(ct::fillPayable(db, r, &error), qPrintable(error));
    QCOMPARE(rows(db, QStringLiteral("select F_FZcode from tempFYrec")), QStringList{"101"});

    // A filter on the deadline and a text filter, both bound.
    r.minTotal.reset();
    // The minimum was cleared just above, so only these two conditions filter.
    ClauseBuilder clause;
    clause.addDateTo(QStringLiteral("F_SFdate"), QDate(2026, 11, 30)).addLike(QStringLiteral("F_XQname"),
                                                                              ClauseBuilder::Match::Contains,
                                                                              QStringLiteral("月亮"));
    // Starts from empty criteria, so only this clause applies.
    r.criteria = BoundStatement();
    clause.appendTo(r.criteria);
    // Only r6 is both in 月亮小区 and due by 2026-11-30; r7 falls due on 2026-12-05. One row remains:
    // h4, room 101, 70 on item 16.
    QVERIFY2(ct::fillPayable(db, r, &error), qPrintable(error));
    QCOMPARE(rows(db, QStringLiteral("select F_FZcode, F_SZ16, F_totalPrice from tempFYrec")), QStringList{"101:70:70"});
}

void TestFeeCrossTable::paymentsCountPaidRecordsOnly_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QStringList>("expected");
    // Area, building, room, households, items 1, 2, 15, 16, total: r3, r4 and r6 are unpaid.
    QTest::newRow("areas") << int(ct::Level::Area) << QDate()
                           << QStringList{"月亮小区:::1:40:0:0:0:40", "阳光小区:::2:180:0:0:50:230"};
    // Only r1, r2, r5 and r7 are paid. In the area rows, 阳光小区 has h1 and h3 paying, item 1 is 100
    // + 80 = 180, item 16 is r2's 50, and the total is 230. Per building, 1幢 keeps only h1's 100
    // and 50, and r8's unpaid 999 appears nowhere.
    QTest::newRow("buildings") << int(ct::Level::Building) << QDate()
                               << QStringList{"月亮小区:10幢::1:40:0:0:0:40", "阳光小区:1幢::1:100:0:0:50:150",
                                              "阳光小区:2幢::1:80:0:0:0:80"};
    // Receipt A of 2026-11-05 falls before this date, which leaves receipt B (r5, 80) and receipt
    // C (r7, 40).
    QTest::newRow("paid from December") << int(ct::Level::Area) << QDate(2026, 12, 1)
                                        << QStringList{"月亮小区:::1:40:0:0:0:40", "阳光小区:::1:80:0:0:0:80"};
}

void TestFeeCrossTable::paymentsCountPaidRecordsOnly()
{
    QFETCH(int, level);
    QFETCH(QDate, from);
    QFETCH(QStringList, expected);
    ct::Request r = request(ct::Level(level));
    if (from.isValid()) {
        ClauseBuilder clause;
        // The FK alias qualifies the receipt's F_JFdate, the date pay() wrote, so this filters on
        // when the money came in, not on the deadline.
        clause.addDateFrom(QStringLiteral("FK.F_JFdate"), from);
        clause.appendTo(r.criteria);
    }
    QString error;
    QVERIFY2(ct::fillPayments(m_db->db(), r, &error), qPrintable(error));
    QCOMPARE(crossRows(m_db->db()), expected);
}

void TestFeeCrossTable::paymentsByMonthFollowTheFilters()
{
    ct::Request r = request();
    bool ok = false;
    QList<QPair<QString, double>> months = ct::paymentsByMonth(m_db->db(), r, &ok);
    QVERIFY(ok);
    // Months come from payment dates: 2026-11 holds receipt A's 100 + 50, and 2026-12 holds
    // receipts B and C, 80 + 40.
    QCOMPARE(months, (QList<QPair<QString, double>>{{"2026-11", 150.0}, {"2026-12", 120.0}}));

    ClauseBuilder clause;
    clause.addLike(QStringLiteral("FK.F_XQname"), ClauseBuilder::Match::Contains, QStringLiteral("月亮"));
    // Adds to the same request's criteria through the FK alias, which leaves only receipt C of h4.
    clause.appendTo(r.criteria);
    months = ct::paymentsByMonth(m_db->db(), r, &ok);
    QVERIFY(ok);
    QCOMPARE(months, (QList<QPair<QString, double>>{{"2026-12", 40.0}}));
}

// For each item, the opening columns count records due before the period, the period columns count
// those due within it, and the end columns add both: item 1 gives 100 + 120 = 220 and item 16
// gives 120 + 20 = 140.
void TestFeeCrossTable::analysisShowsArrearsOfThePeriodAndAtItsEnd()
{
    QString error;
    // Item 1 opens with r1's 100, paid, and takes in r7's 40 and r5's 80, both paid. Item 16 opens
    // with r2's 50 paid and r6's 70 owed, adds r4's 20 owed, and ends at 140 due and 90
    // outstanding. Items 3 to 15 have no records and get no row.
    QVERIFY2(ct::fillAnalysis(m_db->db(), {QDate(2026, 12, 1), QDate(2026, 12, 31)}, {}, {}, &error),
             qPrintable(error));
    // Name, opening due/received/outstanding, period, end. r3 and r4 fall due
    // in December unpaid; r6 was owed before it and still is at the end. The
    // record of a name no item carries falls due after the period: no row.
    QCOMPARE(rows(m_db->db(), QStringLiteral("select F_name, F_beginYS, F_beginSS, F_beginWS, F_enterYS, F_enterSS, "
                                             "F_enterWS, F_endYS, F_endSS, F_endWS, F_flag from tempJYrec")),
             (QStringList{item(1) + ":100:100:0:120:120:0:220:220:0:1", item(2) + ":0:0:0:30:0:30:30:0:30:1",
                          item(16) + ":120:50:70:20:0:20:140:50:90:1"}));
}

void TestFeeCrossTable::analysisWithoutDatesHoldsEverythingInTheOpening()
{
    QString error;
    ClauseBuilder clause;
    // Only r1 names 小李 as its employee, so the filtered run keeps item 1 with 100.
    clause.addLike(QStringLiteral("FY.F_empName"), ClauseBuilder::Match::Contains, QStringLiteral("小李"));
    BoundStatement handler;
    clause.appendTo(handler);
    // Without dates, all eight records count, r8's 999 included: 1389 due, 270 received from r1,
    // r2, r5 and r7, and 1119 outstanding.
    QVERIFY2(ct::fillAnalysis(m_db->db(), {}, {}, {}, &error), qPrintable(error));
    QCOMPARE(rows(m_db->db(), QStringLiteral("select sum(F_beginYS), sum(F_beginSS), sum(F_beginWS), sum(F_enterYS), "
                                             "sum(F_enterWS), sum(F_endYS) from tempJYrec")),
             QStringList{"1389:270:1119:1389:1119:1389"});
    // The clause goes in as the second argument, a bound statement of conditions on the FY alias.
    QVERIFY2(ct::fillAnalysis(m_db->db(), {}, handler, {}, &error), qPrintable(error));
    QCOMPARE(rows(m_db->db(), QStringLiteral("select F_name, F_beginYS, F_enterSS from tempJYrec")),
             QStringList{item(1) + ":100:100"});
}

void TestFeeCrossTable::aRestrictedOperatorCountsOnlyHisAreas()
{
    QSqlDatabase db = m_db->db();
    ct::Request r = request(ct::Level::Area);
    // The scope limits every function to 阳光小区, which drops h4's records r6 and r7.
    r.scope = AreaScope::restrictedTo({QStringLiteral("阳光小区")});
    QString error;
    QVERIFY2(ct::fillPayable(db, r, &error), qPrintable(error));
    QCOMPARE(crossRows(db), QStringList{"阳光小区:::3:180:30:0:70:280"});
    QVERIFY2(ct::fillPayments(db, r, &error), qPrintable(error));
    QCOMPARE(crossRows(db), QStringList{"阳光小区:::2:180:0:0:50:230"});
    bool ok = false;
    // December now holds only r5's 80, since r7's 40 belongs to 月亮小区.
    QCOMPARE(ct::paymentsByMonth(db, r, &ok), (QList<QPair<QString, double>>{{"2026-11", 150.0}, {"2026-12", 80.0}}));
    QVERIFY2(ct::fillAnalysis(db, {}, {}, r.scope, &error), qPrintable(error));
    // 1389 less h4's 70 + 40 is 1279; h1's r8 stays in.
    QCOMPARE(rows(db, QStringLiteral("select sum(F_beginYS) from tempJYrec")), QStringList{"1279"});
}

void TestFeeCrossTable::twoClientsKeepTheirOwnResults()
{
    QSqlDatabase first = m_db->db();
    QSqlDatabase second = m_db->openAnotherConnection(QStringLiteral("second client"));
    QVERIFY(second.isOpen());
    const auto inArea = [this](const char *area, ct::Level level) {
        ct::Request r = request(level);
        ClauseBuilder clause;
        clause.addLike(QStringLiteral("F_XQname"), ClauseBuilder::Match::Contains, QString::fromUtf8(area));
        clause.appendTo(r.criteria);
        return r;
    };
    QString error;
    // Each empties and fills its own table while the other's result stands.
    QVERIFY2(ct::fillPayable(first, inArea("月亮", ct::Level::Household), &error), qPrintable(error));
    QVERIFY2(ct::fillPayable(second, inArea("阳光", ct::Level::Area), &error), qPrintable(error));
    QCOMPARE(crossRows(first), QStringList{QStringLiteral("月亮小区:10幢:101:%1:40:0:0:70:110").arg(m_estate.h4)});
    QCOMPARE(crossRows(second), QStringList{"阳光小区:::3:180:30:0:70:280"});
    // December's outstanding in the second connection is r3's 30 plus r4's 20. The first
    // connection's run without dates owes 1119.
    QVERIFY2(ct::fillAnalysis(second, {QDate(2026, 12, 1), QDate(2026, 12, 31)}, {}, {}, &error), qPrintable(error));
    QVERIFY2(ct::fillAnalysis(first, {}, {}, {}, &error), qPrintable(error));
    QCOMPARE(rows(second, QStringLiteral("select sum(F_enterWS) from tempJYrec")), QStringList{"50"});
    QCOMPARE(rows(first, QStringLiteral("select sum(F_enterWS) from tempJYrec")), QStringList{"1119"});
    // The first connection's tempFYrec is untouched by both analyses and by the second
    // connection's fill.
    QCOMPARE(crossRows(first), QStringList{QStringLiteral("月亮小区:10幢:101:%1:40:0:0:70:110").arg(m_estate.h4)});
}

VEL_DB_TEST_MAIN(TestFeeCrossTable)
#include "tst_feecrosstable.moc"
