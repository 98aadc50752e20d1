/*
 * Tests, through Qt Test, the rules that govern payable-fee records in T_wyFYrec. These include
 * the usage and amount columns a PendingBatch derives, batches written whole or not at all by
 * PayableFees::writeBatch, and LedgerGeneration billing each house of an area. They also cover
 * meter-reading inserts and updates through MeterReadings, and refusals for paid records and for
 * areas outside the operator's scope. Qt Test calls init before each test function and each data
 * row, and cleanup after it, so every case gets a fresh TestDatabase. Helpers seed houses and
 * records with plain SQL, the code under test is driven, and results are checked both in the batch
 * and by counting stored rows.
 */
#include "app/rules/money.h"
#include "app/rules/pendingbatch.h"
#include "app/rules/writerefusals.h"
#include "dbtestmain.h"
#include "fees/rules/ledgergeneration.h"
#include "fees/rules/meterreadings.h"
#include "fees/rules/payablefees.h"
#include "testdatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <limits>

using namespace fees;

// The rules of payable-fee records without any window: derived columns,
// billing an area, meter readings, paid records left alone, and batches
// written whole or not at all.
class TestPayableFeeRules : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fieldRulesKeepUsageAndAmountInStep_data();
    void fieldRulesKeepUsageAndAmountInStep();
    void figuresAreExactAndStopAtTheLargestAmount_data();
    void figuresAreExactAndStopAtTheLargestAmount();
    void billingRefusesAnAmountBeyondTheLargest();
    void billingMakesOneRowAHouse_data();
    void billingMakesOneRowAHouse();
    void billingDatesAreCalendarMonths_data();
    void billingDatesAreCalendarMonths();
    void billingMatchesTheWholeAreaNameWithinTheOperatorsAreas_data();
    void billingMatchesTheWholeAreaNameWithinTheOperatorsAreas();
    void billingTwiceInAMonthIsNoticed();
    void aBatchIsWrittenWholeOrNotAtAll();
    void aCancelledBatchLeavesNoTrace();
    void paidRecordsStayAsTheyAre();
    void aRecordPaidMeanwhileStopsTheBatch();
    void theListShowsTheChosenItemUnderItsFilters();
    void previousReadingIsTheHighestEverStored();
    void billingWithoutThePreviousReadingsMakesNothing();
    void housesAreFoundByPickerOrRoomCode();
    void readingsAreSavedUnroundedAndKeepTheirItem();
    void aReadingWithoutAHouseIsStoredAsNoHouse();
    void updatesAndDeletesCheckTheStoredRecordsArea();

private:
    // Valid only between init and cleanup, since cleanup resets m_db; every helper query and every
    // call under test goes through this connection.
    QSqlDatabase db() const { return m_db->db(); }
    // Inserts one house into T_FCinfo and returns its new F_ID. The status is a QVariant so that a
    // house with a null status can be stored, as several tests need.
    int addHouse(const QString &area, const QString &room, const QVariant &status, double buildArea = 0,
                 double residents = 0);
    // Inserts one record into T_wyFYrec holding only the given columns and returns its F_ID; other
    // columns keep the table's defaults.
    int addRecord(const QVariantMap &values);
    // Counts records matching a SQL condition; the default condition 1=1 counts every record.
    int count(const QString &condition = QStringLiteral("1=1"), const QVariantMap &binds = {});
    // A batch with the table's columns, no rows and the field rules installed, ready for appendRow
    // or LedgerGeneration::appendTo.
    PendingBatch emptyBatch();
    // A batch holding exactly what the list statement returns for the given fee, with no filter
    // and no area restriction.
    PendingBatch loadedBatch(const CurrentFee &fee);

    // Owned here, created in init and destroyed in cleanup, so no state carries over between
    // cases.
    std::unique_ptr<TestDatabase> m_db;
    // The by-usage water fee at unit price 2.5 that most tests bill, read and list under.
    CurrentFee m_water{QStringLiteral("按用量"), QStringLiteral("水费"), 2.5};
};

// Fails the case at once if the database could not be set up. Later counts such as count() == 0
// rely on T_wyFYrec starting without records.
void TestPayableFeeRules::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
}

// Dropping the database here means tables renamed or indexed by a test never reach the next case.
void TestPayableFeeRules::cleanup()
{
    m_db.reset();
}

// The building is always 1幢 and the owner name is 业主 followed by the room, so addHouse(…, "101",
// …) stores owner 业主101.
int TestPayableFeeRules::addHouse(const QString &area, const QString &room, const QVariant &status, double buildArea,
                                  double residents)
{
    QSqlQuery q(db());
    q.prepare(QStringLiteral("insert into T_FCinfo(F_code,F_XQname,F_LDcode,F_FZname,F_curStatus,F_buildArea,F_ZHnum) "
                             "values(:code,:area,:building,:owner,:status,:buildArea,:residents) returning F_ID"));
    q.bindValue(QStringLiteral(":code"), room);
    q.bindValue(QStringLiteral(":area"), area);
    q.bindValue(QStringLiteral(":building"), QStringLiteral("1幢"));
    q.bindValue(QStringLiteral(":owner"), QStringLiteral("业主") + room);
    q.bindValue(QStringLiteral(":status"), status);
    q.bindValue(QStringLiteral(":buildArea"), buildArea);
    q.bindValue(QStringLiteral(":residents"), residents);
    // next() must succeed as well, because the returned F_ID arrives as a one-row result. qFatal
    // aborts the whole run rather than failing one case, since no later check would mean anything
    // without the row.
    if (!q.exec() || !q.next())
        qFatal("%s", qPrintable(q.lastError().text()));
    return q.value(0).toInt();
}

// QVariantMap keys come out sorted, and the placeholders :v0, :v1… follow that order. For
// {F_SFname, F_Eamount} the statement is insert into T_wyFYrec(F_Eamount,F_SFname)
// values(:v0,:v1).
int TestPayableFeeRules::addRecord(const QVariantMap &values)
{
    QStringList columns = values.keys();
    QStringList holders;
    for (int i = 0; i < columns.size(); ++i)
        holders << QStringLiteral(":v%1").arg(i);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("insert into T_wyFYrec(%1) values(%2) returning F_ID")
                  .arg(columns.join(QLatin1Char(',')), holders.join(QLatin1Char(','))));
    // Binding by the same index pairs each placeholder with its own column's value.
    for (int i = 0; i < columns.size(); ++i)
        q.bindValue(holders.at(i), values.value(columns.at(i)));
    if (!q.exec() || !q.next())
        qFatal("%s", qPrintable(q.lastError().text()));
    return q.value(0).toInt();
}

// The condition is pasted into the SQL as written, so callers pass placeholder names with their
// colon in binds, as in count("F_fromDate = :d", {{":d", date}}).
int TestPayableFeeRules::count(const QString &condition, const QVariantMap &binds)
{
    QSqlQuery q(db());
    q.prepare(QStringLiteral("select count(*) from T_wyFYrec where ") + condition);
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        q.bindValue(it.key(), it.value());
    if (!q.exec() || !q.next())
        qFatal("%s", qPrintable(q.lastError().text()));
    return q.value(0).toInt();
}

// The where 1=0 query returns no rows but still carries the record's columns, so the batch learns
// the table's shape without loading data.
PendingBatch TestPayableFeeRules::emptyBatch()
{
    PendingBatch batch(PayableFees::kTable);
    QSqlQuery q(db());
    q.exec(QStringLiteral("select * from T_wyFYrec where 1=0"));
    batch.load(q);
    // Rules are installed after load; the derived columns only follow edits once they are in
    // place.
    PayableFees::installFieldRules(batch);
    return batch;
}

// Uses the same statement the list window runs, so the batch's rows and ids are the ones a user
// would edit.
PendingBatch TestPayableFeeRules::loadedBatch(const CurrentFee &fee)
{
    PendingBatch batch(PayableFees::kTable);
    const BoundStatement s = PayableFees::listStatement(db(), fee, {}, AreaScope());
    QSqlQuery q(db());
    q.prepare(s.sql);
    s.bindTo(q);
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
    batch.load(q);
    PayableFees::installFieldRules(batch);
    return batch;
}

// Each row sets one column on a row starting at previous 100, this 100 and price 2. Usage is this
// minus previous and due is usage times price.
void TestPayableFeeRules::fieldRulesKeepUsageAndAmountInStep_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("usage");
    QTest::addColumn<double>("due");

    // The row starts at previous 100, this 100, price 2.
    QTest::newRow("this reading 100 → 130") << "F_Eamount" << 130.0 << 30.0 << 60.0;
    // Previous lowered to 90 gives usage 100 − 90 = 10 and due 10 × 2 = 20.
    QTest::newRow("previous reading lowered") << "F_Bamount" << 90.0 << 10.0 << 20.0;
    // The price changes but usage stays 100 − 100 = 0, so due stays 0 × 3.5 = 0.
    QTest::newRow("price changed") << "F_price" << 3.5 << 0.0 << 0.0;
    // Typing the usage itself recomputes due from it, 7 × 2 = 14, without going through the
    // readings.
    QTest::newRow("usage typed") << "F_amount" << 7.0 << 7.0 << 14.0;
    // Column names are matched regardless of case: 101.5 − 100 = 1.5 and due 1.5 × 2 = 3.
    QTest::newRow("column spelled in lower case") << "f_eamount" << 101.5 << 1.5 << 3.0;
}

void TestPayableFeeRules::fieldRulesKeepUsageAndAmountInStep()
{
    QFETCH(QString, column);
    QFETCH(double, value);
    QFETCH(double, usage);
    QFETCH(double, due);
    PendingBatch batch = emptyBatch();
    const int row = batch.appendRow({{QStringLiteral("F_Bamount"), 100.0},
                                     {QStringLiteral("F_Eamount"), 100.0},
                                     {QStringLiteral("F_price"), 2.0}});
    // setValue must accept every case, the lower-case column name included.
    QVERIFY(batch.setValue(row, column, value));
    QCOMPARE(batch.value(row, QStringLiteral("F_amount")).toDouble(), usage);
    QCOMPARE(batch.value(row, QStringLiteral("F_totalPrice")).toDouble(), due);
}

void TestPayableFeeRules::figuresAreExactAndStopAtTheLargestAmount_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("due");       // F_totalPrice to four places, when saved
    QTest::addColumn<QString>("refusal");   // the save's refusal, when refused

    // Infinity stands in for a price no save may accept.
    const double inf = std::numeric_limits<double>::infinity();
    // Doubles multiplied give 455415969.26694965 here, and its 15 digits round up.
    QTest::newRow("large figures to the exact ten-thousandth")
        << QVariantMap{{QStringLiteral("F_amount"), 61203.2126}, {QStringLiteral("F_price"), 7441.0468}}
        << "455415969.2669" << "";
    // 0.5 × 0.0001 is 0.00005, exactly half a ten-thousandth, and must store as 0.0001.
    QTest::newRow("half a ten-thousandth rounds away from zero")
        << QVariantMap{{QStringLiteral("F_amount"), 0.5}, {QStringLiteral("F_price"), 0.0001}} << "0.0001" << "";
    // 99999999999 × 2 passes the largest amount, so the save is refused with the amount-due
    // message.
    QTest::newRow("amount due beyond the largest")
        << QVariantMap{{QStringLiteral("F_amount"), 99999999999.0}, {QStringLiteral("F_price"), 2.0}} << ""
        << "应交费用超出范围，请修改！";
    // The readings imply a usage of 99999999999 − (−99999999999) = 199999999998, which is refused
    // with the usage message before any amount is considered.
    QTest::newRow("usage beyond the largest")
        << QVariantMap{{QStringLiteral("F_Bamount"), -99999999999.0}, {QStringLiteral("F_Eamount"), 99999999999.0}}
        << "" << "本次用量超出范围，请修改！";
    QTest::newRow("an infinite price")
        << QVariantMap{{QStringLiteral("F_amount"), 1.0}, {QStringLiteral("F_price"), inf}} << ""
        << "单价超出范围，请修改！";
}

// The record points at a real house through F_mainID. A refused save must leave the table empty,
// and a stored one is read back and compared as text to four places.
void TestPayableFeeRules::figuresAreExactAndStopAtTheLargestAmount()
{
    QFETCH(QVariantMap, values);
    QFETCH(QString, due);
    QFETCH(QString, refusal);
    const int house = addHouse(QStringLiteral("阳光小区"), QStringLiteral("101"), QStringLiteral("已入住"));
    values.insert(QStringLiteral("F_mainID"), house);
    PendingBatch batch = emptyBatch();
    batch.appendRow(values);

    const RuleOutcome written = PayableFees::writeBatch(db(), batch);
    if (!refusal.isEmpty()) {
        QCOMPARE(written.status, RuleOutcome::Refused);
        QCOMPARE(written.message, refusal);
        QCOMPARE(count(), 0);
        return;
    }
    QVERIFY2(written.isDone(), qPrintable(written.message));
    QSqlQuery q(db());
    QVERIFY(q.exec(QStringLiteral("select F_totalPrice from T_wyFYrec")) && q.next());
    // Comparing Money's four-place text rather than a double checks the stored decimal digits
    // exactly.
    QCOMPARE(Money::fromVariant(q.value(0))->toString(4), due);
}

// House 102's area of 99999999999 times price 1.5 passes the largest amount. prepare still returns
// true but reports a refusal naming room 102, and houseCount 0 shows that house 101 is not billed
// either.
void TestPayableFeeRules::billingRefusesAnAmountBeyondTheLargest()
{
    addHouse(QStringLiteral("阳光小区"), QStringLiteral("101"), QStringLiteral("已入住"), 88.6);
    addHouse(QStringLiteral("阳光小区"), QStringLiteral("102"), QStringLiteral("已入住"), 99999999999.0);
    LedgerGeneration generation(db(), AreaScope());
    const QDate today(2026, 12, 13);
    QVERIFY(generation.prepare({QStringLiteral("阳光小区"), today, today.addMonths(1),
                                {QStringLiteral("按面积"), QStringLiteral("物业管理费"), 1.5}, today}));
    QVERIFY(generation.refusal().contains(QStringLiteral("102")));
    QCOMPARE(generation.houseCount(), 0);
    // store() is called in both branches; if it reports done it must have written nothing, and the
    // next check confirms the table stays empty.
    QVERIFY(!generation.store().isDone() || count() == 0);
    QCOMPARE(count(), 0);
}

void TestPayableFeeRules::billingMakesOneRowAHouse_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("item");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("begin");
    QTest::addColumn<double>("end");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("due");

    // The house: 88.6 square metres, 3 residents, last water reading 1234.5.
    QTest::newRow("by usage starts from the last reading") << "按用量" << "水费" << 2.5 << 1234.5 << 1234.5 << 0.0 << 0.0;
    // The expected due is the same double product 88.6 × 1.5, so any rounding to cents would fail
    // the exact comparison.
    QTest::newRow("by area, unrounded") << "按面积" << "物业管理费" << 1.5 << 0.0 << 88.6 << 88.6 << 88.6 * 1.5;
    QTest::newRow("by residents") << "按住户" << "垃圾清运费" << 5.0 << 0.0 << 3.0 << 3.0 << 15.0;
    // For the custom kind the bill takes the resident count as its quantity: 3 × 20 = 60.
    QTest::newRow("custom kind takes the residents") << "按自定义" << "有线电视费" << 20.0 << 0.0 << 3.0 << 3.0 << 60.0;
    // With no item chosen the price is 0, so due is 0 while the quantity is still the area 88.6.
    QTest::newRow("no fee item chosen") << "按面积" << "" << 0.0 << 0.0 << 88.6 << 88.6 << 0.0;
}

// Two houses are billed, one 已入住 and one 已销售. Three water readings for house 101 are stored in the
// order 1000, 1234.5, 1100. A begin of 1234.5 shows the bill starts from the highest reading, not
// the last stored 1100.
void TestPayableFeeRules::billingMakesOneRowAHouse()
{
    QFETCH(QString, kind);
    QFETCH(QString, item);
    QFETCH(double, price);
    QFETCH(double, begin);
    QFETCH(double, end);
    QFETCH(double, quantity);
    QFETCH(double, due);
    const int house = addHouse(QStringLiteral("阳光小区"), QStringLiteral("101"), QStringLiteral("已入住"), 88.6, 3);
    addHouse(QStringLiteral("阳光小区"), QStringLiteral("102"), QStringLiteral("已销售"), 70, 2);
    for (double reading : {1000.0, 1234.5, 1100.0})
        addRecord({{QStringLiteral("F_mainID"), house}, {QStringLiteral("F_SFtype"), QStringLiteral("按用量")},
                   {QStringLiteral("F_SFname"), QStringLiteral("水费")}, {QStringLiteral("F_Eamount"), reading}});

    LedgerGeneration generation(db(), AreaScope());
    const QDate today(2026, 12, 13);
    // The area is typed with spaces around it and still finds both houses, so the name is trimmed
    // before matching.
    QVERIFY(generation.prepare({QStringLiteral(" 阳光小区 "), today, today.addMonths(1), {kind, item, price}, today}));
    QCOMPARE(generation.houseCount(), 2);

    PendingBatch batch = emptyBatch();
    // The checks below expect row 0 of the batch to be house 101.
    QCOMPARE(generation.appendTo(batch), 0);
    QCOMPARE(batch.value(0, QStringLiteral("F_mainID")).toInt(), house);
    QCOMPARE(batch.value(0, QStringLiteral("F_Bamount")).toDouble(), begin);
    QCOMPARE(batch.value(0, QStringLiteral("F_Eamount")).toDouble(), end);
    QCOMPARE(batch.value(0, QStringLiteral("F_amount")).toDouble(), quantity);
    QCOMPARE(batch.value(0, QStringLiteral("F_totalPrice")).toDouble(), due);
    QCOMPARE(batch.value(0, QStringLiteral("F_SFname")).toString(), item);
    QCOMPARE(batch.value(0, QStringLiteral("F_price")).toDouble(), price);

    // batch.id(0) is filled by the write, so the stored row is found through the batch itself.
    // Both flags are expected to be stored as 0.
    const RuleOutcome written = PayableFees::writeBatch(db(), batch);
    QVERIFY2(written.isDone(), qPrintable(written.message));
    QSqlQuery q(db());
    q.prepare(QStringLiteral("select F_amount, F_totalPrice, F_JFflag, F_GTflag from T_wyFYrec where F_ID = :id"));
    q.bindValue(QStringLiteral(":id"), batch.id(0));
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toDouble(), quantity);
    QCOMPARE(q.value(1).toDouble(), due);   // stored as computed, not rounded to cents
    QCOMPARE(q.value(2).toInt(), 0);
    QCOMPARE(q.value(3).toInt(), 0);
}

// A house never read starts from 0; readings that cannot be read stop the
// billing before anything joins a batch.
void TestPayableFeeRules::billingWithoutThePreviousReadingsMakesNothing()
{
    const int read = addHouse(QStringLiteral("阳光小区"), QStringLiteral("101"), QStringLiteral("已入住"));
    const int neverRead = addHouse(QStringLiteral("阳光小区"), QStringLiteral("102"), QStringLiteral("已入住"));
    addRecord({{QStringLiteral("F_mainID"), read}, {QStringLiteral("F_SFtype"), m_water.kind},
               {QStringLiteral("F_SFname"), m_water.name}, {QStringLiteral("F_Eamount"), 321.5}});
    const QDate today(2026, 12, 13);
    const LedgerRequest request{QStringLiteral("阳光小区"), today, today.addMonths(1), m_water, today};
    LedgerGeneration generation(db(), AreaScope());
    QVERIFY(generation.prepare(request));
    QCOMPARE(generation.houseCount(), 2);
    // The house with no stored reading starts from 0, and the other from its 321.5.
    for (const QVariantMap &row : generation.rows())
        QCOMPARE(row.value(QStringLiteral("F_Bamount")).toDouble(), row.value(QStringLiteral("F_mainID")) == neverRead ? 0.0 : 321.5);

    QSqlQuery q(db());
    // Renaming the table makes the reading lookup fail. prepare then returns false, sets
    // readingsFailed and an error text, and drops the rows of the earlier successful prepare,
    // leaving houseCount at 0.
    QVERIFY(q.exec(QStringLiteral("alter table T_wyFYrec rename to T_wyFYrec_away")));
    QString error;
    QVERIFY(!generation.prepare(request, &error));
    QVERIFY(generation.readingsFailed());
    QVERIFY(!error.isEmpty());
    QCOMPARE(generation.houseCount(), 0);
    // The name is restored before cleanup.
    QVERIFY(q.exec(QStringLiteral("alter table T_wyFYrec_away rename to T_wyFYrec")));
}

// The from date is the bill date one calendar month earlier, cut to the month's last day when that
// day does not exist. For example, 31 March 2027 gives 28 February, 2028 gives 29 February, 15
// January crosses into the previous year, and 31 July gives 30 June.
void TestPayableFeeRules::billingDatesAreCalendarMonths_data()
{
    QTest::addColumn<QDate>("billDate");
    QTest::addColumn<QDate>("previousDate");

    QTest::newRow("31 March, common year") << QDate(2027, 3, 31) << QDate(2027, 2, 28);
    QTest::newRow("31 March, leap year") << QDate(2028, 3, 31) << QDate(2028, 2, 29);
    QTest::newRow("15 January") << QDate(2027, 1, 15) << QDate(2026, 12, 15);
    QTest::newRow("31 July") << QDate(2027, 7, 31) << QDate(2027, 6, 30);
}

void TestPayableFeeRules::billingDatesAreCalendarMonths()
{
    QFETCH(QDate, billDate);
    QFETCH(QDate, previousDate);
    addHouse(QStringLiteral("阳光小区"), QStringLiteral("101"), QStringLiteral("已入住"));
    LedgerGeneration generation(db(), AreaScope());
    // The bill date is the second request field; the stored to-date equals it.
    QVERIFY(generation.prepare({QStringLiteral("阳光小区"), billDate, billDate.addMonths(1), m_water, billDate}));
    PendingBatch batch = emptyBatch();
    generation.appendTo(batch);
    QCOMPARE(batch.value(0, QStringLiteral("F_fromDate")).toDate(), previousDate);
    QCOMPARE(batch.value(0, QStringLiteral("F_toDate")).toDate(), billDate);
    QVERIFY(PayableFees::writeBatch(db(), batch).isDone());
    // The from date survives the write unchanged.
    QCOMPARE(count(QStringLiteral("F_fromDate = :d"), {{QStringLiteral(":d"), previousDate}}), 1);
}

// Area names match whole and regardless of letter case. 阳光 matches nothing, % is not a wildcard,
// and sunny court finds Sunny Court. With a restricted scope, only 阳光小区 can be billed.
void TestPayableFeeRules::billingMatchesTheWholeAreaNameWithinTheOperatorsAreas_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("restricted");
    QTest::addColumn<QStringList>("rooms");

    QTest::newRow("whole name") << "阳光小区" << false << QStringList{"A1", "A2"};
    QTest::newRow("the longer name") << "阳光小区二期" << false << QStringList{"B1"};
    QTest::newRow("letter case") << "sunny court" << false << QStringList{"C1"};
    QTest::newRow("beginning only") << "阳光" << false << QStringList{};
    QTest::newRow("wildcard typed") << "%" << false << QStringList{};
    QTest::newRow("area the operator may not see") << "阳光小区二期" << true << QStringList{};
    QTest::newRow("area the operator may see") << "阳光小区" << true << QStringList{"A1", "A2"};
}

// A2 has a null status and is still expected among the billed rooms.
void TestPayableFeeRules::billingMatchesTheWholeAreaNameWithinTheOperatorsAreas()
{
    QFETCH(QString, typed);
    QFETCH(bool, restricted);
    QFETCH(QStringList, rooms);
    addHouse(QStringLiteral("阳光小区"), QStringLiteral("A1"), QStringLiteral("已入住"));
    addHouse(QStringLiteral("阳光小区"), QStringLiteral("A2"), QVariant());
    addHouse(QStringLiteral("阳光小区二期"), QStringLiteral("B1"), QStringLiteral("已入住"));
    addHouse(QStringLiteral("Sunny Court"), QStringLiteral("C1"), QStringLiteral("已入住"));
    const AreaScope scope = restricted ? AreaScope::restrictedTo({QStringLiteral("阳光小区")}) : AreaScope();

    LedgerGeneration generation(db(), scope);
    const QDate today(2026, 12, 13);
    QVERIFY(generation.prepare({typed, today, today.addMonths(1), m_water, today}));
    QStringList billed;
    for (const QVariantMap &row : generation.rows())
        billed << row.value(QStringLiteral("F_FZcode")).toString();
    QCOMPARE(billed, rooms);
}

// A first billing of 阳光小区二期 for December is written, then other requests ask how many houses were
// already billed.
void TestPayableFeeRules::billingTwiceInAMonthIsNoticed()
{
    addHouse(QStringLiteral("阳光小区"), QStringLiteral("A1"), QStringLiteral("已入住"));
    addHouse(QStringLiteral("阳光小区二期"), QStringLiteral("B1"), QStringLiteral("已入住"));
    const QDate december(2026, 12, 13);
    LedgerGeneration first(db(), AreaScope());
    QVERIFY(first.prepare({QStringLiteral("阳光小区二期"), december, december.addMonths(1), m_water, december}));
    QCOMPARE(first.alreadyBilled(), 0);
    PendingBatch batch = emptyBatch();
    first.appendTo(batch);
    QVERIFY(PayableFees::writeBatch(db(), batch).isDone());

    LedgerGeneration again(db(), AreaScope());
    // A bill date of 31 December falls in the same month, so the one stored record is counted.
    QVERIFY(again.prepare({QStringLiteral("阳光小区二期"), QDate(2026, 12, 31), december, m_water, december}));
    QCOMPARE(again.alreadyBilled(), 1);
    LedgerGeneration otherArea(db(), AreaScope());
    // 阳光小区 shares the start of 阳光小区二期's name but not the whole name, so that record does not count
    // against it.
    QVERIFY(otherArea.prepare({QStringLiteral("阳光小区"), december, december, m_water, december}));
    QCOMPARE(otherArea.alreadyBilled(), 0);
    LedgerGeneration nextMonth(db(), AreaScope());
    // A bill date of 1 January 2027 is another month, so nothing counts even though the later
    // request fields still say December.
    QVERIFY(nextMonth.prepare({QStringLiteral("阳光小区二期"), QDate(2027, 1, 1), december, m_water, december}));
    QCOMPARE(nextMonth.alreadyBilled(), 0);
    QCOMPARE(again.houseCount(), 1);   // asked, not refused: billing again stays possible
}

void TestPayableFeeRules::aBatchIsWrittenWholeOrNotAtAll()
{
    // The database refuses the 500th row: its remark repeats the first one's.
    QSqlQuery ddl(db());
    // The unique index on F_memo1 makes the database itself refuse the batch partway, once rows
    // before the duplicate have already been sent.
    QVERIFY2(ddl.exec(QStringLiteral("create unique index ux_test_memo on T_wyFYrec(F_memo1)")),
             qPrintable(ddl.lastError().text()));
    const int stored = addRecord({{QStringLiteral("F_SFname"), QStringLiteral("水费")},
                                  {QStringLiteral("F_SFtype"), QStringLiteral("按用量")},
                                  {QStringLiteral("F_memo1"), QStringLiteral("stored")},
                                  {QStringLiteral("F_Eamount"), 10.0}});
    // The loaded batch holds the one stored record, whose reading is then raised from 10 to 15.
    PendingBatch batch = loadedBatch(m_water);
    QCOMPARE(batch.rowCount(), 1);
    QVERIFY(batch.setValue(0, QStringLiteral("F_Eamount"), 15.0));
    // Rows 1 to 499 get distinct remarks; row 500 reuses row 1 and breaks the index.
    for (int i = 1; i <= 500; ++i)
        batch.appendRow({{QStringLiteral("F_FZcode"), QString::number(i)},
                         {QStringLiteral("F_memo1"), QStringLiteral("row %1").arg(i == 500 ? 1 : i)}});

    const RuleOutcome refused = PayableFees::writeBatch(db(), batch);
    // A refusal by the database reports Failed, not Refused. It leaves one record with its reading
    // still 10, so the edit to the existing row is undone with the new rows.
    QCOMPARE(refused.status, RuleOutcome::Failed);
    QCOMPARE(refused.message, QStringLiteral("保存失败，请检测数据库连接！"));
    QCOMPARE(count(), 1);
    QCOMPARE(count(QStringLiteral("F_Eamount = 10")), 1);
    // The batch keeps all 501 rows and its pending changes, so the user can correct and save
    // again.
    QVERIFY(batch.hasChanges());
    QCOMPARE(batch.rowCount(), 501);

    // Corrected, the same batch is written in full.
    QVERIFY(batch.setValue(500, QStringLiteral("F_memo1"), QStringLiteral("row 500")));
    const RuleOutcome written = PayableFees::writeBatch(db(), batch);
    QVERIFY2(written.isDone(), qPrintable(written.message));
    QCOMPARE(count(), 501);
    // The earlier edit is written with the rest, and the usage follows the reading to 15.
    QCOMPARE(count(QStringLiteral("F_ID = :id and F_Eamount = 15 and F_amount = 15"),
                   {{QStringLiteral(":id"), stored}}), 1);
    QVERIFY(!batch.hasChanges());
    // A successful write clears the pending changes and gives even the last new row its id.
    QVERIFY(!batch.id(500).isNull());
}

// Loads the stored record at 100/100, appends a generated row for house A1 and raises the reading
// to 130, then discards everything.
void TestPayableFeeRules::aCancelledBatchLeavesNoTrace()
{
    addHouse(QStringLiteral("阳光小区"), QStringLiteral("A1"), QStringLiteral("已入住"));
    const int stored = addRecord({{QStringLiteral("F_SFname"), QStringLiteral("水费")},
                                  {QStringLiteral("F_SFtype"), QStringLiteral("按用量")},
                                  {QStringLiteral("F_Bamount"), 100.0}, {QStringLiteral("F_Eamount"), 100.0}});
    PendingBatch batch = loadedBatch(m_water);
    LedgerGeneration generation(db(), AreaScope());
    const QDate today(2026, 12, 13);
    QVERIFY(generation.prepare({QStringLiteral("阳光小区"), today, today, m_water, today}));
    generation.appendTo(batch);
    batch.setValue(0, QStringLiteral("F_Eamount"), 130.0);
    batch.discard();
    QVERIFY(!batch.hasChanges());
    // After discard the appended row is gone and the loaded row holds 100 again. Writing then
    // succeeds and stores nothing new.
    QCOMPARE(batch.rowCount(), 1);
    QCOMPARE(batch.value(0, QStringLiteral("F_Eamount")).toDouble(), 100.0);
    QVERIFY(PayableFees::writeBatch(db(), batch).isDone());
    QCOMPARE(count(), 1);
    QCOMPARE(count(QStringLiteral("F_ID = :id and F_Eamount = 100"), {{QStringLiteral(":id"), stored}}), 1);
}

// One record is paid (F_JFflag 1 with a receipt code) and one is open, both to-dated 1 November.
void TestPayableFeeRules::paidRecordsStayAsTheyAre()
{
    const QDate day(2026, 11, 1);
    const int paid = addRecord({{QStringLiteral("F_SFname"), QStringLiteral("水费")},
                                {QStringLiteral("F_SFtype"), QStringLiteral("按用量")},
                                {QStringLiteral("F_toDate"), day}, {QStringLiteral("F_JFflag"), 1},
                                {QStringLiteral("F_JFcode"), QStringLiteral("SK0001")}});
    const int open = addRecord({{QStringLiteral("F_SFname"), QStringLiteral("水费")},
                                {QStringLiteral("F_SFtype"), QStringLiteral("按用量")},
                                {QStringLiteral("F_toDate"), day}});

    // Delete.
    RuleOutcome outcome = PayableFees::remove(db(), paid);
    QCOMPARE(outcome.status, RuleOutcome::Refused);
    QCOMPARE(outcome.message, PayableFees::paidDeleteRefusal());
    QCOMPARE(outcome.kind, 0);
    QCOMPARE(count(), 2);

    // The edit window.
    MeterReadings readings(db(), AreaScope());
    MeterReading r = MeterReading::blank(m_water, day, QStringLiteral("admin"));
    // Updating the paid record through the readings window is refused; both records keep their
    // to-date.
    outcome = readings.update(paid, r, true, QStringLiteral("admin"));
    QCOMPARE(outcome.message, PayableFees::paidEditRefusal());
    QCOMPARE(count(QStringLiteral("F_toDate = :d"), {{QStringLiteral(":d"), day}}), 2);

    // The date dialog: the current row refuses; all rows skip it.
    PendingBatch batch = loadedBatch(m_water);
    // The list order is not relied on, so the paid row is found by its id.
    const int paidRow = batch.id(0).toInt() == paid ? 0 : 1;
    const PayableFees::DateChange change{QDate(2026, 11, 30), QDate(2026, 12, 31), QDate(2027, 1, 31), false};
    // With the last field false only the current row is redated, and since that row is paid the
    // change is refused and the batch left untouched.
    outcome = PayableFees::applyDates(batch, paidRow, change);
    QCOMPARE(outcome.message, PayableFees::paidRedateRefusal());
    QVERIFY(!batch.hasChanges());
    // With the last field true the paid row is skipped and only the unpaid row is marked changed;
    // outcome.id is expected to be 1.
    outcome = PayableFees::applyDates(batch, paidRow, {change.from, change.to, change.deadline, true});
    QVERIFY(outcome.isDone());
    QCOMPARE(outcome.id, 1);
    QVERIFY(!batch.isChanged(paidRow));
    QVERIFY(batch.isChanged(1 - paidRow));

    // Grid editing of a paid row is refused as a whole.
    batch.setValue(paidRow, QStringLiteral("F_Eamount"), 5.0);
    outcome = PayableFees::writeBatch(db(), batch);
    QCOMPARE(outcome.message, PayableFees::paidEditRefusal());
    QCOMPARE(count(QStringLiteral("F_toDate = :d"), {{QStringLiteral(":d"), day}}), 2);

    // An unpaid one is deleted.
    QVERIFY(PayableFees::remove(db(), open).isDone());
    QCOMPARE(PayableFees::remove(db(), open).message, WriteRefusals::goneOnDelete());
}

// Two records read 10; both are edited in the batch, then another client marks the second as paid.
void TestPayableFeeRules::aRecordPaidMeanwhileStopsTheBatch()
{
    for (int i = 0; i < 2; ++i)
        addRecord({{QStringLiteral("F_SFname"), QStringLiteral("水费")}, {QStringLiteral("F_SFtype"), QStringLiteral("按用量")},
                   {QStringLiteral("F_Eamount"), 10.0}});
    PendingBatch batch = loadedBatch(m_water);
    batch.setValue(0, QStringLiteral("F_Eamount"), 20.0);
    batch.setValue(1, QStringLiteral("F_Eamount"), 30.0);
    // The cashier settles the second row while the office edits the grid.
    QVERIFY(m_db->execAsAnotherClient(QStringLiteral("update T_wyFYrec set F_JFflag = 1, F_JFcode = 'SK1' where F_ID = :id"),
                                      {{QStringLiteral(":id"), batch.id(1)}}));
    // The write checks the stored paid flag, not the one loaded into the batch. It refuses the
    // whole batch, so the first row's edit is not stored and the batch keeps its changes.
    const RuleOutcome outcome = PayableFees::writeBatch(db(), batch);
    QCOMPARE(outcome.message, PayableFees::paidEditRefusal());
    QCOMPARE(count(QStringLiteral("F_Eamount = 10")), 2);
    QVERIFY(batch.hasChanges());
}

void TestPayableFeeRules::theListShowsTheChosenItemUnderItsFilters()
{
    const QDate december(2026, 12, 5);
    // Seeds records that differ in room, area, item, edit date and F_GTflag.
    auto add = [&](const QString &room, const QString &area, const QString &name, const QDate &edited, int shared) {
        return addRecord({{QStringLiteral("F_FZcode"), room}, {QStringLiteral("F_XQname"), area},
                          {QStringLiteral("F_SFtype"), QStringLiteral("按用量")}, {QStringLiteral("F_SFname"), name},
                          {QStringLiteral("F_editDate"), edited}, {QStringLiteral("F_GTflag"), shared}});
    };
    add(QStringLiteral("A-1"), QStringLiteral("阳光小区"), QStringLiteral("水费"), december, 0);
    add(QStringLiteral("A_2"), QStringLiteral("阳光小区"), QStringLiteral("水费"), december, 0);
    add(QStringLiteral("A%3"), QStringLiteral("翠湖花园"), QStringLiteral("水费"), december, 0);
    add(QStringLiteral("old"), QStringLiteral("阳光小区"), QStringLiteral("水费"), QDate(2026, 10, 1), 0);
    add(QStringLiteral("share"), QStringLiteral("阳光小区"), QStringLiteral("水费"), december, 1);
    add(QStringLiteral("power"), QStringLiteral("阳光小区"), QStringLiteral("电费"), december, 0);

    // Runs the list statement and returns the room codes sorted, so only membership is checked.
    // Character order puts A%3 before A-1 before A_2.
    auto rooms = [&](const CurrentFee &fee, const PayableFees::ListFilter &filter, const AreaScope &scope) {
        const BoundStatement s = PayableFees::listStatement(db(), fee, filter, scope);
        QSqlQuery q(db());
        q.prepare(s.sql);
        s.bindTo(q);
        if (!q.exec())
            qFatal("%s", qPrintable(q.lastError().text()));
        QStringList out;
        while (q.next())
            out << q.value(QStringLiteral("F_FZcode")).toString();
        out.sort();
        return out;
    };
    // Both edit-date bounds are enabled, from 1 to 13 December. This keeps the records edited on 5
    // December and drops the one edited on 1 October.
    PayableFees::ListFilter thisMonth{true, QDate(2026, 12, 1), true, QDate(2026, 12, 13)};
    QCOMPARE(rooms(m_water, thisMonth, AreaScope()), (QStringList{"A%3", "A-1", "A_2"}));
    // Without a filter the October record appears, but the F_GTflag 1 record is absent in both
    // lists.
    QCOMPARE(rooms(m_water, {}, AreaScope()), (QStringList{"A%3", "A-1", "A_2", "old"}));
    QCOMPARE(rooms({QStringLiteral("按用量"), QStringLiteral("电费"), 1}, {}, AreaScope()), QStringList{"power"});
    // The fee kind is trimmed before matching, and the scope limits the list to 翠湖花园's record.
    QCOMPARE(rooms({QStringLiteral(" 按用量 "), QStringLiteral("水费"), 1}, thisMonth,
                   AreaScope::restrictedTo({QStringLiteral("翠湖花园")})),
             QStringList{"A%3"});
    PayableFees::ListFilter text = thisMonth;
    text.field = PayableFees::TextField::Room;
    // _ and % are matched as plain characters, each finding only the room that contains it.
    text.text = QStringLiteral("_");
    QCOMPARE(rooms(m_water, text, AreaScope()), QStringList{"A_2"});
    text.text = QStringLiteral("%");
    QCOMPARE(rooms(m_water, text, AreaScope()), QStringList{"A%3"});
    text.field = PayableFees::TextField::Area;
    // The area text matches part of a name here, unlike billing, which needs the whole name.
    text.text = QStringLiteral("翠湖");
    QCOMPARE(rooms(m_water, text, AreaScope()), QStringList{"A%3"});
}

void TestPayableFeeRules::previousReadingIsTheHighestEverStored()
{
    const int house = addHouse(QStringLiteral("阳光小区"), QStringLiteral("A1"), QStringLiteral("已入住"));
    bool ok = false;
    // With no reading stored the previous reading is 0 and ok is still set true.
    QCOMPARE(PayableFees::previousReading(db(), house, m_water, &ok), 0.0);
    QVERIFY(ok);
    for (double reading : {120.0, 180.25, 150.0})
        addRecord({{QStringLiteral("F_mainID"), house}, {QStringLiteral("F_SFtype"), QStringLiteral("按用量")},
                   {QStringLiteral("F_SFname"), QStringLiteral("水费")}, {QStringLiteral("F_Eamount"), reading}});
    addRecord({{QStringLiteral("F_mainID"), house}, {QStringLiteral("F_SFtype"), QStringLiteral("按用量")},
               {QStringLiteral("F_SFname"), QStringLiteral("电费")}, {QStringLiteral("F_Eamount"), 999.0}});
    // The highest water reading, 180.25, is returned rather than the last stored 150. The 999
    // electricity reading is ignored because its item differs.
    QCOMPARE(PayableFees::previousReading(db(), house, m_water), 180.25);
}

// The operator may only see 阳光小区. Room X9 exists in both areas.
void TestPayableFeeRules::housesAreFoundByPickerOrRoomCode()
{
    const int sold = addHouse(QStringLiteral("阳光小区"), QStringLiteral("A1"), QStringLiteral("已入住"), 90, 4);
    const int unsold = addHouse(QStringLiteral("阳光小区"), QStringLiteral("A2"), QStringLiteral("未销售"));
    const int noStatus = addHouse(QStringLiteral("阳光小区"), QStringLiteral("A3"), QVariant());
    const int hidden = addHouse(QStringLiteral("翠湖花园"), QStringLiteral("B1"), QStringLiteral("已入住"));
    addHouse(QStringLiteral("阳光小区"), QStringLiteral("X9"), QStringLiteral("已入住"));
    addHouse(QStringLiteral("翠湖花园"), QStringLiteral("X9"), QStringLiteral("已入住"));
    MeterReadings readings(db(), AreaScope::restrictedTo({QStringLiteral("阳光小区")}));

    // With the flag true, a sold house and one with no status are accepted. With it false, only
    // the sold house is, and the unsold one is refused either way.
    QVERIFY(readings.pickedHouse(sold, true));
    QVERIFY(readings.pickedHouse(sold, false));
    QVERIFY(!readings.pickedHouse(unsold, true));
    QVERIFY(!readings.pickedHouse(unsold, false));
    QVERIFY(readings.pickedHouse(noStatus, true));
    QVERIFY(!readings.pickedHouse(noStatus, false));
    QVERIFY(!readings.pickedHouse(hidden, true));

    // Typed room codes are trimmed and matched regardless of case, and unlike the picker they also
    // take unsold houses.
    QCOMPARE(readings.houseOfRoom(QStringLiteral(" a2 ")), std::optional<int>(unsold));
    QVERIFY(readings.houseById(unsold));   // typed room codes take unsold houses too
    // X9 gives no house because the code is stored twice, even though only one copy lies in the
    // operator's area.
    QVERIFY(!readings.houseOfRoom(QStringLiteral("X9")));
    QVERIFY(!readings.houseOfRoom(QStringLiteral("none")));
    QVERIFY(!readings.houseOfRoom(QStringLiteral("B1")));   // another area's house is never taken
    QVERIFY(!readings.houseById(hidden));

    const estate::SoldHouse house = *readings.houseById(sold);
    // By area the quantity is the build area 90 and by residents it is 4. The custom kind gives no
    // quantity here, although ledger billing takes the residents for it.
    QCOMPARE(MeterReadings::quantityOf(house, {QStringLiteral("按面积"), {}, 0}), std::optional<double>(90));
    QCOMPARE(MeterReadings::quantityOf(house, {QStringLiteral("按住户"), {}, 0}), std::optional<double>(4));
    QCOMPARE(MeterReadings::quantityOf(house, {QStringLiteral("按自定义"), {}, 0}), std::nullopt);
}

// Usage is 1240.125 − 1234.5 = 5.625, and the stored total must be exactly 5.625 × 2.5 with no
// rounding.
void TestPayableFeeRules::readingsAreSavedUnroundedAndKeepTheirItem()
{
    const int house = addHouse(QStringLiteral("阳光小区"), QStringLiteral("A1"), QStringLiteral("已入住"));
    MeterReadings readings(db(), AreaScope::restrictedTo({QStringLiteral("阳光小区")}));
    MeterReading r = MeterReading::blank(m_water, QDate(2026, 12, 13), QStringLiteral("clerk"));
    r.takeHouse(*readings.houseById(house), m_water);
    r.previous = 1234.5;
    r.current = 1240.125;
    r.amount = r.current - r.previous;
    r.total = r.amount * r.price;
    r.memo = QStringLiteral(" O'Brien ");
    // The saved operator is the one passed to insert, admin, not clerk given to blank.
    const RuleOutcome added = readings.insert(m_water, r, QStringLiteral("admin"));
    QVERIFY2(added.isDone(), qPrintable(added.message));

    QSqlQuery q(db());
    q.prepare(QStringLiteral("select * from T_wyFYrec where F_ID = :id"));
    q.bindValue(QStringLiteral(":id"), added.id);
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(QStringLiteral("F_totalPrice")).toDouble(), 5.625 * 2.5);
    QCOMPARE(q.value(QStringLiteral("F_Bamount")).toDouble(), 1234.5);
    // The remark is trimmed and its apostrophe kept, so it was bound rather than spliced into SQL
    // text.
    QCOMPARE(q.value(QStringLiteral("F_memo1")).toString(), QStringLiteral("O'Brien"));
    QCOMPARE(q.value(QStringLiteral("F_OperName")).toString(), QStringLiteral("admin"));
    QCOMPARE(q.value(QStringLiteral("F_SFname")).toString(), QStringLiteral("水费"));

    QVariantMap stored;
    for (int i = 0; i < q.record().count(); ++i)
        stored.insert(q.record().fieldName(i), q.value(i));
    // finish releases the open result before the same connection writes the update.
    q.finish();
    // Reading the stored row back must reproduce the saved reading and its to-date.
    MeterReading changed = MeterReading::fromValues(stored);
    QCOMPARE(changed.current, 1240.125);
    QCOMPARE(changed.toDate, QDate(2026, 12, 13));
    changed.amount = 3;
    changed.total = 99.99;   // typed over by hand
    // The hand-typed total 99.99 is stored as given rather than recomputed from amount 3. The
    // operator becomes clerk and the item name stays 水费.
    QVERIFY(readings.update(added.id, changed, true, QStringLiteral("clerk")).isDone());
    QCOMPARE(count(QStringLiteral("F_totalPrice = 99.99 and F_OperName = 'clerk' and F_SFname = :n"),
                   {{QStringLiteral(":n"), QStringLiteral("水费")}}),
             1);

    // Another operator's area is not written; a record deleted meanwhile is said to be gone.
    changed.area = QStringLiteral("翠湖花园");
    // An area outside the operator's scope is refused. Once another client deletes the record, the
    // same update reports it gone.
    QCOMPARE(readings.update(added.id, changed, true, QStringLiteral("clerk")).message, WriteRefusals::areaOutOfScope());
    QVERIFY(m_db->execAsAnotherClient(QStringLiteral("delete from T_wyFYrec where F_ID = :id"),
                                      {{QStringLiteral(":id"), added.id}}));
    changed.area = QStringLiteral("阳光小区");
    QCOMPARE(readings.update(added.id, changed, true, QStringLiteral("clerk")).message, WriteRefusals::goneOnSave());
}

// The record is stored in 翠湖花园 while the reading handed in claims 阳光小区, an area the operator may
// see.
void TestPayableFeeRules::updatesAndDeletesCheckTheStoredRecordsArea()
{
    // The window hands over a reading of its own area for a record stored in another.
    const int house = addHouse(QStringLiteral("翠湖花园"), QStringLiteral("B1"), QStringLiteral("已入住"));
    const int id = addRecord({{QStringLiteral("F_mainID"), house}, {QStringLiteral("F_XQname"), QStringLiteral("翠湖花园")},
                              {QStringLiteral("F_SFtype"), QStringLiteral("按用量")},
                              {QStringLiteral("F_SFname"), QStringLiteral("水费")}, {QStringLiteral("F_totalPrice"), 10.0}});
    MeterReadings readings(db(), AreaScope::restrictedTo({QStringLiteral("阳光小区")}));
    MeterReading r = MeterReading::blank(m_water, QDate(2026, 12, 13), QStringLiteral("clerk"));
    r.area = QStringLiteral("阳光小区");
    r.total = 1;
    // The update is refused on the stored record's area, not the reading's, and so is the delete.
    // The record keeps its total of 10.
    QCOMPARE(readings.update(id, r, true, QStringLiteral("clerk")).message, WriteRefusals::areaOutOfScope());
    QCOMPARE(PayableFees::remove(db(), id, AreaScope::restrictedTo({QStringLiteral("阳光小区")})).message,
             WriteRefusals::areaOutOfScopeOnDelete());
    QCOMPARE(count(QStringLiteral("F_totalPrice = 10")), 1);
}

// No house chosen: the record is kept, marked as of no house.
void TestPayableFeeRules::aReadingWithoutAHouseIsStoredAsNoHouse()
{
    MeterReading reading = MeterReading::blank(m_water, QDate(2026, 12, 13), QStringLiteral("admin"));
    reading.current = 12;
    reading.amount = 12;
    // A blank reading that was never given a house is stored with F_mainID −1.
    const RuleOutcome saved = MeterReadings(db(), AreaScope()).insert(m_water, reading, QStringLiteral("admin"));
    QVERIFY2(saved.isDone(), qPrintable(saved.message));
    QCOMPARE(count(QStringLiteral("F_mainID = -1")), 1);
}

VEL_DB_TEST_MAIN(TestPayableFeeRules)
#include "tst_payablefeerules.moc"
