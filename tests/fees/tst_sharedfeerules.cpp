/*
 * Checks the shared-fee and shared-meter rules directly against a test database, with no window
 * involved. init builds a fresh database for every test with one water item and meter GT01 over
 * three houses, and cleanup drops it. Tests build a record and its share batch with
 * newRecordShares, write it with SharedFees::save or SharedFees::remove, then count rows in the
 * meter, household, record and share tables. The fixture's refusal helpers make the database
 * reject a chosen row partway through a write, to show the whole write is undone.
 */
#include "app/rules/pendingbatch.h"
#include "app/rules/writerefusals.h"
#include "dbtestmain.h"
#include "fees/rules/sharedfees.h"
#include "fees/rules/sharedfeesplit.h"
#include "fees/rules/sharedmeters.h"
#include "otherclient.h"
#include "sharedfeefixture.h"
#include "testdatabase.h"

#include <QRandomGenerator>
#include <QSqlQuery>

#include <cmath>

using namespace fees;
using namespace sharedfeefixture;

// The rules of shared meters and shared-fee records without any window: the
// equal split, the serial numbers, the household chooser's offer, and the
// record written with its shares whole or not at all; paid shares left alone.
class TestSharedFeeRules : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void splitAddsUpToTheHundredth_data();
    void splitAddsUpToTheHundredth();
    void splitOfAnyTotalAddsUpExactly();
    void serialGrowsADigitInsteadOfWrapping_data();
    void serialGrowsADigitInsteadOfWrapping();
    void chooserExcludesListedHousesNotTheirRoomCodes();
    void meterKeepsItsHouseholdsUnderTheCodeAsSaved();
    void meterChecksRefuseBeforeAnythingIsWritten_data();
    void meterChecksRefuseBeforeAnythingIsWritten();
    void deletingAMeterTakesItsHouseholdsOnly();
    void aRefusedHouseholdRowUndoesTheWhole_data();
    void aRefusedHouseholdRowUndoesTheWhole();
    void recordAndSharesAreWrittenTogetherOrNotAtAll();
    void takenSerialIsReplacedAndTheSharesFollow();
    void paidShareKeepsTheRecordAsItIs();
    void aShareBeingPaidStopsTheDelete();
    void deletesStayWithinTheOperatorsAreas();
    void savesStayWithinTheOperatorsAreas();

private:
    // Shorthand for the connection of the per-test database; it is only valid between init and
    // cleanup.
    QSqlDatabase db() const { return m_db->db(); }
    // Three households of meter GT01 on the shares of a new record of 100.00.
    PendingBatch newRecordShares(SharedFeeRecord *record);
    // Builds "select count(*) from table where condition" by plain substitution, so the condition
    // is a raw SQL fragment; the default 1=1 counts the whole table.
    static int count(const QString &table, const QString &condition = QStringLiteral("1=1"));

    std::unique_ptr<TestDatabase> m_db;
    // The current fee passed to every SharedFees::save here: usage-based, the water item, at 0.8,
    // the same price init gives the item.
    CurrentFee m_water{kUsage, kWater, 0.8};
    // House ids in the order init adds them; index 1 is room 102 of building 1, the row the
    // refusal tests aim at.
    QList<int> m_houses;
};

void TestSharedFeeRules::init()
{
    // The database must exist and be valid before the fixture helpers below add the item, the
    // houses and the meter to it.
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    addItem(kWater, 0.8);
    m_houses = {addHouse(QStringLiteral("1"), QStringLiteral("101")), addHouse(QStringLiteral("1"), QStringLiteral("102")),
                addHouse(QStringLiteral("2"), QStringLiteral("101"))};
    // GT01 starts at reading 1000 and lists all three houses, so loading its households gives
    // three rows and a record gets three shares.
    addMeter(QStringLiteral("GT01"), QStringLiteral("一号楼水表"), kWater, 1000, m_houses);
}

void TestSharedFeeRules::cleanup()
{
    m_db.reset();
}

int TestSharedFeeRules::count(const QString &table, const QString &condition)
{
    return text(QStringLiteral("select count(*) from %1 where %2").arg(table, condition)).toInt();
}

PendingBatch TestSharedFeeRules::newRecordShares(SharedFeeRecord *record)
{
    // On an empty record table the proposal is 00000001, which
    // recordAndSharesAreWrittenTogetherOrNotAtAll relies on.
    const CodeProposal serial = SharedFees::nextSerial(db());
    record->serial = serial.code;
    record->meterCode = QStringLiteral("GT01");
    record->meterName = QStringLiteral("一号楼水表");
    record->meterFeeItem = kWater;
    record->fromDate = QDate(2026, 11, 1);
    record->toDate = QDate(2026, 12, 1);
    record->deadline = QDate(2027, 1, 1);
    // Readings 1000 to 1125 give usage 125; 125 at 0.8 gives the total of 100.00, so the record's
    // figures agree with each other.
    record->previous = 1000;
    record->current = 1125;
    record->usage = 125;
    record->price = 0.8;
    record->total = 100;
    record->operatorName = QStringLiteral("admin");
    record->editDate = QDate(2026, 12, 13);
    record->area = kSunny;

    PendingBatch shares(PayableFees::kTable);
    // With no serial the share batch starts empty; replaceShares fills it from the households
    // below.
    SharedFees::loadShares(db(), QString(), shares);
    PendingBatch households(SharedMeters::kHouseholdTable);
    // Loads GT01's three household rows from the household table; they are copied out as plain
    // maps because replaceShares takes rows, not a batch.
    SharedMeters::loadHouseholds(db(), record->meterCode, households);
    QList<QVariantMap> rows;
    for (int r = 0; r < households.rowCount(); ++r)
        rows << households.row(r);
    SharedFees::replaceShares(shares, rows);
    // Split::Both divides both usage and cost; a cost of 100.00 over three gives 33.34, 33.33 and
    // 33.33, as checked near the end of recordAndSharesAreWrittenTogetherOrNotAtAll.
    SharedFees::split(shares, record->usage, record->total, SharedFees::Split::Both);
    return shares;
}

void TestSharedFeeRules::splitAddsUpToTheHundredth_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<QList<double>>("shares");

    // Each row gives a total and the exact shares expected for that many households; 100.00 / 3 is
    // 33.33 each, 99.99 in all, and the one cent left goes to the first.
    QTest::newRow("100.00 over three: the odd cent to the first")
        << 100.0 << QList<double>{33.34, 33.33, 33.33};
    // 100.00 / 7 is 14.28 each, 99.96 in all; the four cents left go one each to the first four
    // households.
    QTest::newRow("two odd cents to the first two") << 100.0 << QList<double>{14.29, 14.29, 14.29, 14.29, 14.28, 14.28, 14.28};
    QTest::newRow("even split") << 72.0 << QList<double>{18, 18, 18, 18};
    QTest::newRow("half units") << 90.0 << QList<double>{22.5, 22.5, 22.5, 22.5};
    // 0.02 over three is 0.00 each; the two cents left go one each to the first two, and the third
    // gets nothing.
    QTest::newRow("less than a cent each") << 0.02 << QList<double>{0.01, 0.01, 0};
    // A negative total splits the same way: -3.33 each is -9.99, and the extra -0.01 goes to the
    // first.
    QTest::newRow("a credit") << -10.0 << QList<double>{-3.34, -3.33, -3.33};
    // 5.8331 over two: 5.83 splits into 2.91 each with a cent left over; the first takes that cent
    // plus the 0.0031 below a cent, giving 2.9231.
    QTest::newRow("below a cent stays with the first") << 5.8331 << QList<double>{2.9231, 2.91};
    QTest::newRow("one household takes it all") << 7.777 << QList<double>{7.777};
}

void TestSharedFeeRules::splitAddsUpToTheHundredth()
{
    QFETCH(double, total);
    QFETCH(QList<double>, shares);
    // Money keeps amounts below a cent, as the 7.777 and 2.9231 rows show; the split deals out
    // whole cents and leaves whatever is below a cent with the first share.
    const QList<Money> split = SharedFeeSplit::shares(*Money::fromDouble(total), int(shares.size()));
    QCOMPARE(split.size(), shares.size());
    for (int i = 0; i < split.size(); ++i)
        QVERIFY2(split.at(i) == *Money::fromDouble(shares.at(i)),
                 qPrintable(QStringLiteral("share %1: %2").arg(i).arg(split.at(i).toString(4))));
    // Zero households gives an empty list rather than a division by zero.
    QVERIFY(SharedFeeSplit::shares(*Money::fromDouble(total), 0).isEmpty());
}

// Seeded random totals, from a ten-thousandth to the largest amount, over 1
// to 500 households: the shares add up to the total exactly and differ by
// at most a cent, beside what the first household takes below a cent.
void TestSharedFeeRules::splitOfAnyTotalAddsUpExactly()
{
    // A fixed seed makes every run draw the same 20000 cases, so a failure can be repeated.
    QRandomGenerator random(20261213);
    for (int round = 0; round < 20000; ++round) {
        // Drawing up to kMaxUnits and then shifting right by 0 to 49 bits spreads totals over many
        // magnitudes instead of bunching them near the maximum.
        const qint64 units = qint64(random.bounded(quint64(Money::kMaxUnits) + 1)) >> random.bounded(50);
        // One total in four is made negative, so credits are covered too.
        const Money total = Money::fromUnits(random.bounded(4) == 0 ? -units : units);
        const int n = 1 + int(random.bounded(500));
        const QList<Money> split = SharedFeeSplit::shares(total, n);
        Money sum;
        for (const Money &share : split)
            sum += share;
        QVERIFY2(sum == total, qPrintable(QStringLiteral("%1 over %2").arg(total.toString(4)).arg(n)));
        if (n > 1) {
            // The spread is taken from the second share to the last, because the first also holds
            // the remainder below a cent; kScale / 100 units is one cent.
            const qint64 spread = std::llabs(split.at(1).units() - split.last().units());
            QVERIFY2(spread <= Money::kScale / 100, qPrintable(QStringLiteral("%1 over %2").arg(total.toString(4)).arg(n)));
        }
    }
}

void TestSharedFeeRules::serialGrowsADigitInsteadOfWrapping_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("next");

    // The next serial is the largest stored serial plus one, padded to eight digits; with none
    // stored it is 00000001.
    QTest::newRow("none yet") << QStringList{} << QStringLiteral("00000001");
    QTest::newRow("ordinary") << QStringList{"00000007", "00000012"} << QStringLiteral("00000013");
    QTest::newRow("after …999") << QStringList{"00000998", "00000999"} << QStringLiteral("00001000");
    // Past 99999999 the serial grows to nine digits instead of wrapping back to 00000000.
    QTest::newRow("after all nines") << QStringList{"99999999"} << QStringLiteral("100000000");
    // Serials are compared as numbers: as text "99999999" sorts above "100000000", which would
    // propose a serial that is already taken.
    QTest::newRow("longer is larger") << QStringList{"99999999", "100000000"} << QStringLiteral("100000001");
}

void TestSharedFeeRules::serialGrowsADigitInsteadOfWrapping()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, next);
    for (const QString &serial : stored)
        QVERIFY(insertRow(SharedFees::kTable, {{QStringLiteral("F_GTid"), serial}}) > 0);
    const CodeProposal proposal = SharedFees::nextSerial(db());
    QVERIFY2(proposal.ok, qPrintable(proposal.error));
    QCOMPARE(proposal.code, next);
}

void TestSharedFeeRules::chooserExcludesListedHousesNotTheirRoomCodes()
{
    // A fourth house in building 3 of kSunny, added with a status string; only the filter's first
    // field set to true leaves it out.
    const int unsold = addHouse(QStringLiteral("3"), QStringLiteral("301"), kSunny, QStringLiteral("未销售"));
    // Runs the statement built by houseOffer, SQL plus bound values, with an unrestricted
    // AreaScope, and returns the ids sorted so the query's row order does not matter.
    const auto offered = [this](const SharedMeters::HouseFilter &filter, const QSet<int> &listed) {
        const BoundStatement s = SharedMeters::houseOffer(db(), filter, listed, AreaScope());
        QSqlQuery q(db());
        q.prepare(s.sql);
        s.bindTo(q);
        QList<int> ids;
        if (!q.exec())
            qWarning("%s", qPrintable(q.lastError().text()));
        while (q.next())
            ids << q.value(0).toInt();
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // Room 101 of building 1 is listed; room 101 of building 2 is still offered.
    QCOMPARE(offered({}, {m_houses.at(0)}), (QList<int>{m_houses.at(1), m_houses.at(2), unsold}));
    // With the filter's first field true, the building-3 house added above is no longer offered.
    QCOMPARE(offered({true, {}, {}}, {m_houses.at(0)}), (QList<int>{m_houses.at(1), m_houses.at(2)}));
    // The third field set to "2" keeps only the house added with "2" as its first argument, that
    // is m_houses.at(2).
    QCOMPARE(offered({false, {}, QStringLiteral("2")}, {}), QList<int>{m_houses.at(2)});
    // A second field that matches no house yields an empty offer rather than every house.
    QCOMPARE(offered({false, QStringLiteral("月亮"), {}}, {}), QList<int>{});
}

void TestSharedFeeRules::meterKeepsItsHouseholdsUnderTheCodeAsSaved()
{
    // Households added before the code was typed, then the code corrected.
    PendingBatch households(SharedMeters::kHouseholdTable);
    // Loading with an empty code gives an empty batch that is still bound to the household table,
    // ready for new rows.
    QVERIFY(SharedMeters::loadHouseholds(db(), QString(), households));
    QCOMPARE(households.rowCount(), 0);
    for (int house : {m_houses.at(0), m_houses.at(2)})
        households.appendRow(SharedMeters::householdOf({{QStringLiteral("F_ID"), house},
                                                        {QStringLiteral("F_code"), QStringLiteral("101")}}));
    // The second was added while "GT0" stood in the code box.
    households.setValue(1, QStringLiteral("F_code"), QStringLiteral("GT0"));
    SharedMeter meter{QStringLiteral(" GT02 "), QStringLiteral("二号楼电表"), kWater, 50, kSunny, QString()};
    // The meter's code " GT02 " is saved trimmed, and every household row is written under that
    // code whatever code it carried; the query below finds both houses under GT02.
    const RuleOutcome saved = SharedMeters::save(db(), meter, QVariant(), households);
    QVERIFY2(saved.isDone(), qPrintable(saved.message));
    QCOMPARE(column(QStringLiteral("select F_mainID from T_GTdetail where F_code = 'GT02' order by F_mainID")),
             (QStringList{QString::number(m_houses.at(0)), QString::number(m_houses.at(2))}));
    // No household row was written with an empty code or the GT0 left over from the unfinished
    // code.
    QCOMPARE(count(QStringLiteral("T_GTdetail"), QStringLiteral("COALESCE(F_code,'') in ('', 'GT0')")), 0);
    // A successful save clears the batch's pending changes and gives each new row the id the
    // database assigned it.
    QVERIFY(!households.hasChanges());
    QVERIFY(!households.id(0).isNull());
}

void TestSharedFeeRules::meterChecksRefuseBeforeAnythingIsWritten_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("focus");

    // A code of one space counts as empty; a code differing from GT01 only in case, or a name
    // equal to GT01's, counts as taken; each data row names the field to focus.
    QTest::newRow("empty code") << " " << "新表" << SharedMeters::emptyCodeMessage() << 0 << "edtCode";
    QTest::newRow("code of another meter, other case") << "gt01" << "新表" << SharedMeters::codeTakenMessage() << 3
                                                       << "edtCode";
    QTest::newRow("name of another meter") << "GT09" << "一号楼水表" << SharedMeters::nameTakenMessage() << 3
                                           << "edtName";
}

void TestSharedFeeRules::meterChecksRefuseBeforeAnythingIsWritten()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(int, kind);
    QFETCH(QString, focus);
    PendingBatch households(SharedMeters::kHouseholdTable);
    QVERIFY(SharedMeters::loadHouseholds(db(), QString(), households));
    households.appendRow(SharedMeters::householdOf({{QStringLiteral("F_ID"), m_houses.at(1)}}));
    const RuleOutcome refused = SharedMeters::save(db(), {code, name, kWater, 0, kSunny, {}}, QVariant(), households);
    QCOMPARE(refused.status, RuleOutcome::Refused);
    QCOMPARE(refused.message, message);
    QCOMPARE(refused.kind, kind);
    QCOMPARE(refused.focus, focus);
    // A refusal writes nothing: GT01 and its three households are all that is stored.
    QCOMPARE(count(QStringLiteral("T_GTinfo")), 1);
    QCOMPARE(count(QStringLiteral("T_GTdetail")), 3);
    // The batch keeps its pending household row so the user can correct the field and save again.
    QVERIFY(households.hasChanges());
}

void TestSharedFeeRules::deletingAMeterTakesItsHouseholdsOnly()
{
    // GT02 shares house 0 with GT01, so deleting GT01 must not remove GT02's row for that same
    // house.
    addMeter(QStringLiteral("GT02"), QStringLiteral("二号楼电表"), kWater, 0, {m_houses.at(0)});
    // A payable row marked as a share, with the memo format save writes for GT01's records;
    // deleting the meter leaves it alone.
    insertRow(PayableFees::kTable, {{QStringLiteral("F_GTid"), QStringLiteral("00000001")},
                                   {QStringLiteral("F_GTflag"), 1},
                                   {QStringLiteral("F_memo1"), QStringLiteral("一号楼水表:费用公摊")}});
    // Removing GT01 deletes the meter row and its own household rows, nothing more.
    QVERIFY(SharedMeters::remove(db(), QStringLiteral("GT01")).isDone());
    QCOMPARE(column(QStringLiteral("select F_code from T_GTinfo")), QStringList{"GT02"});
    QCOMPARE(column(QStringLiteral("select F_code from T_GTdetail")), QStringList{"GT02"});
    QCOMPARE(count(PayableFees::kTable), 1);
}

void TestSharedFeeRules::aRefusedHouseholdRowUndoesTheWhole_data()
{
    QTest::addColumn<QString>("write");
    QTest::newRow("a meter saved with its households") << "save meter";
    QTest::newRow("a meter deleted with its households") << "delete meter";
    QTest::newRow("a shared fee deleted with its shares") << "delete fee";
}

// The database refuses the household row of room 102 in the middle of the
// write: the meter or the fee stays as it was, with all its rows.
void TestSharedFeeRules::aRefusedHouseholdRowUndoesTheWhole()
{
    QFETCH(QString, write);
    SharedFeeRecord record;
    // A record of 100.00 with three shares is saved first, so there is a fee to delete and shares
    // whose count must survive.
    PendingBatch shares = newRecordShares(&record);
    QVERIFY(SharedFees::save(db(), record, QVariant(), shares, m_water).isDone());
    RuleOutcome outcome;
    if (write == QLatin1String("save meter")) {
        PendingBatch households(SharedMeters::kHouseholdTable);
        QVERIFY(SharedMeters::loadHouseholds(db(), QString(), households));
        // Household rows for rooms 101 (i = 0) and 102 (i = 1); the row for room 102 is the one
        // the database rejects.
        for (int i : {0, 1})
            households.appendRow(SharedMeters::householdOf({{QStringLiteral("F_ID"), m_houses.at(i)},
                                                            {QStringLiteral("F_code"), i ? QStringLiteral("102")
                                                                                          : QStringLiteral("101")}}));
        // The refusal applies to inserts here; the other branches pass "delete" so the database
        // rejects the delete of room 102's row instead.
        refuseRoom(QStringLiteral("T_GTdetail"), QStringLiteral("102"));
        outcome = SharedMeters::save(db(), {QStringLiteral("GT02"), QStringLiteral("二号表"), kWater, 0, kSunny, {}},
                                     QVariant(), households);
    } else if (write == QLatin1String("delete meter")) {
        refuseRoom(QStringLiteral("T_GTdetail"), QStringLiteral("102"), QStringLiteral("delete"));
        outcome = SharedMeters::remove(db(), QStringLiteral("GT01"));
    } else {
        refuseRoom(PayableFees::kTable, QStringLiteral("102"), QStringLiteral("delete"));
        outcome = SharedFees::remove(db(), record.serial);
    }
    // Failed, not Refused: the rule checks passed and the database rejected a row partway through
    // the write.
    QCOMPARE(outcome.status, RuleOutcome::Failed);
    // Every count matches the state after the first save: one meter with three households, one
    // record, three shares.
    QCOMPARE(count(QStringLiteral("T_GTinfo")), 1);
    QCOMPARE(count(QStringLiteral("T_GTdetail")), 3);
    QCOMPARE(count(SharedFees::kTable), 1);
    QCOMPARE(count(PayableFees::kTable), 3);
}

void TestSharedFeeRules::recordAndSharesAreWrittenTogetherOrNotAtAll()
{
    SharedFeeRecord record;
    PendingBatch shares = newRecordShares(&record);
    // One share for each of GT01's three households.
    QCOMPARE(shares.rowCount(), 3);

    // The database refuses the second share: neither the record nor the
    // first share stays.
    refuseInsertOfRoom(PayableFees::kTable, QStringLiteral("102"));
    const RuleOutcome failed = SharedFees::save(db(), record, QVariant(), shares, m_water);
    QCOMPARE(failed.status, RuleOutcome::Failed);
    // saveFailedMessage is what the user sees when the database rejects the write.
    QCOMPARE(failed.message, SharedFees::saveFailedMessage());
    QCOMPARE(count(SharedFees::kTable), 0);
    QCOMPARE(count(PayableFees::kTable), 0);
    // The batch keeps its pending rows after the rollback, so the same batch can be saved again
    // as-is.
    QVERIFY(shares.hasChanges());

    // Written again once the database takes it.
    dropRefusal(PayableFees::kTable);
    const RuleOutcome saved = SharedFees::save(db(), record, QVariant(), shares, m_water);
    QVERIFY2(saved.isDone(), qPrintable(saved.message));
    QVERIFY(!shares.hasChanges());
    // The rollback left the record table empty, so the serial proposed first is still free and
    // kept.
    QCOMPARE(record.serial, QStringLiteral("00000001"));
    // The record stores how many households share it, three here.
    QCOMPARE(text(QStringLiteral("select F_GThs from T_wyGTrec")), QStringLiteral("3"));
    // Each share carries the record's serial, the share flag, the item's name and type, and a memo
    // built from the meter's name.
    QCOMPARE(count(PayableFees::kTable, QStringLiteral("F_GTid = '00000001' and F_GTflag = 1 and F_SFname = '水费' "
                                                       "and F_SFtype = '按用量' and F_memo1 = '一号楼水表:费用公摊'")),
             3);
    // The stored shares add up to the record's figures, to the hundredth.
    QCOMPARE(column(QStringLiteral("select F_totalPrice from T_wyFYrec order by F_ID")).size(), 3);
    // Stored sums are compared after rounding to cents because adding 33.34 + 33.33 + 33.33 as
    // doubles need not give exactly 100.
    const double total = text(QStringLiteral("select sum(F_totalPrice) from T_wyFYrec")).toDouble();
    const double usage = text(QStringLiteral("select sum(F_amount) from T_wyFYrec")).toDouble();
    QCOMPARE(std::llround(total * 100), 10000LL);
    QCOMPARE(std::llround(usage * 100), 12500LL);
    QCOMPARE(QString::number(total, 'f', 2), QStringLiteral("100.00"));
    // The largest share is the one holding the odd cent.
    QCOMPARE(text(QStringLiteral("select max(F_totalPrice) from T_wyFYrec")).toDouble(), 33.34);
}

void TestSharedFeeRules::takenSerialIsReplacedAndTheSharesFollow()
{
    SharedFeeRecord record;
    PendingBatch shares = newRecordShares(&record);
    // Another client saved a record under the proposed serial meanwhile.
    insertRow(SharedFees::kTable, {{QStringLiteral("F_GTid"), record.serial}});
    const RuleOutcome saved = SharedFees::save(db(), record, QVariant(), shares, m_water);
    QVERIFY2(saved.isDone(), qPrintable(saved.message));
    // The save notices the serial is taken and moves to the next, 00000002; the shares are written
    // under the new serial too, none under the old.
    QCOMPARE(record.serial, QStringLiteral("00000002"));
    QCOMPARE(column(QStringLiteral("select distinct F_GTid from T_wyFYrec")), QStringList{"00000002"});
}

void TestSharedFeeRules::paidShareKeepsTheRecordAsItIs()
{
    SharedFeeRecord record;
    PendingBatch shares = newRecordShares(&record);
    const RuleOutcome saved = SharedFees::save(db(), record, QVariant(), shares, m_water);
    QVERIFY2(saved.isDone(), qPrintable(saved.message));
    // Marks the share at row 1 paid, after the batch was loaded as unpaid.
    payAtTheCashier(shares.id(1).toInt());

    const RuleOutcome deleted = SharedFees::remove(db(), record.serial);
    // A record with a paid share is refused, message kind 0, and nothing is deleted.
    QCOMPARE(deleted.status, RuleOutcome::Refused);
    QCOMPARE(deleted.kind, 0);
    QCOMPARE(deleted.message, SharedFees::paidDeleteRefusal());
    QCOMPARE(count(SharedFees::kTable), 1);
    QCOMPARE(count(PayableFees::kTable), 3);

    // Paid after the window loaded the shares: the save reads them again.
    record.total = 90;
    // The batch in memory still shows every share unpaid; only the cost is split again, 90.00 into
    // 30.00 each.
    SharedFees::split(shares, record.usage, record.total, SharedFees::Split::Cost);
    const RuleOutcome changed = SharedFees::save(db(), record, QVariant(saved.id), shares, m_water);
    QCOMPARE(changed.status, RuleOutcome::Refused);
    QCOMPARE(changed.message, SharedFees::paidChangeRefusal());
    // Neither the record's total nor the stored shares changed.
    QCOMPARE(text(QStringLiteral("select F_totalPrice from T_wyGTrec")).toDouble(), 100.0);
    QCOMPARE(std::llround(text(QStringLiteral("select sum(F_totalPrice) from T_wyFYrec")).toDouble() * 100), 10000LL);

    // Loaded as paid: refused before anything is read.
    PendingBatch reloaded(PayableFees::kTable);
    QVERIFY(SharedFees::loadShares(db(), record.serial, reloaded));
    // Shares loaded after the payment show it, and hasPaidShare reports it.
    QVERIFY(SharedFees::hasPaidShare(reloaded));
    QCOMPARE(SharedFees::save(db(), record, QVariant(saved.id), reloaded, m_water).message,
             SharedFees::paidChangeRefusal());

    // Once the receipt is cancelled the record may go.
    run(QStringLiteral("update T_wyFYrec set F_JFflag = 0, F_JFcode = ''"));
    QVERIFY(SharedFees::remove(db(), record.serial).isDone());
    QCOMPARE(count(SharedFees::kTable), 0);
    QCOMPARE(count(PayableFees::kTable), 0);
}

void TestSharedFeeRules::aShareBeingPaidStopsTheDelete()
{
    SharedFeeRecord record;
    PendingBatch shares = newRecordShares(&record);
    QVERIFY(SharedFees::save(db(), record, QVariant(), shares, m_water).isDone());

    // A cashier is marking a share paid, not yet committed, when the record is deleted.
    QSqlDatabase cashier = m_db->openAnotherConnection(QStringLiteral("cashier"));
    QVERIFY(cashier.transaction());
    QSqlQuery pay(cashier);
    pay.prepare(QStringLiteral("update T_wyFYrec set F_JFflag = 1, F_JFcode = 'R1' where F_ID = :id"));
    pay.bindValue(QStringLiteral(":id"), shares.id(1));
    QVERIFY(pay.exec());

    // Starts as a failure, so if the delete never runs the comparison below fails instead of
    // passing on a default outcome.
    RuleOutcome deleted = RuleOutcome::failed(QStringLiteral("the delete did not run"));
    // The delete runs as another client on its own connection made from the same settings, so it
    // can wait on the cashier while this thread goes on.
    OtherClient clerk(m_db->settings(), [&](QSqlDatabase db) { deleted = SharedFees::remove(db, record.serial); });
    // Fails unless the delete is seen waiting on the cashier's uncommitted update, which proves it
    // reads the shares under a lock.
    QVERIFY2(OtherClient::waitUntilSomeoneWaits(db()), "the delete never waited for the share being paid");
    // Committing lets the delete go on; it then sees the share paid and refuses.
    QVERIFY(cashier.commit());
    clerk.join();

    QCOMPARE(deleted.message, SharedFees::paidDeleteRefusal());
    QCOMPARE(count(SharedFees::kTable), 1);
    QCOMPARE(count(PayableFees::kTable), 3);
}

void TestSharedFeeRules::deletesStayWithinTheOperatorsAreas()
{
    SharedFeeRecord record;
    PendingBatch shares = newRecordShares(&record);
    QVERIFY(SharedFees::save(db(), record, QVariant(), shares, m_water).isDone());
    // The record was saved in kSunny, but the operator may only work in another area, so the
    // delete is refused and all three shares stay.
    const RuleOutcome deleted = SharedFees::remove(db(), record.serial, AreaScope::restrictedTo({QStringLiteral("月亮小区")}));
    QCOMPARE(deleted.message, WriteRefusals::areaOutOfScopeOnDelete());
    QCOMPARE(count(PayableFees::kTable), 3);
}

void TestSharedFeeRules::savesStayWithinTheOperatorsAreas()
{
    // An operator limited to kSunny; each save below is checked against that area.
    const AreaScope sunnyOnly = AreaScope::restrictedTo({kSunny});
    PendingBatch households(SharedMeters::kHouseholdTable);
    QVERIFY(SharedMeters::loadHouseholds(db(), QString(), households));
    // A meter in an area outside the scope is refused before it is written.
    const SharedMeter moon{QStringLiteral("GT09"), QStringLiteral("月亮表"), kWater, 0, QStringLiteral("月亮小区"), {}};
    const RuleOutcome meter = SharedMeters::save(db(), moon, QVariant(), households, sunnyOnly);
    QCOMPARE(meter.status, RuleOutcome::Refused);
    QCOMPARE(meter.message, WriteRefusals::areaOutOfScope());

    SharedFeeRecord record;
    PendingBatch shares = newRecordShares(&record);
    // The record itself is moved out of scope; the counts below show neither it nor its shares nor
    // a meter were written.
    record.area = QStringLiteral("月亮小区");
    const RuleOutcome fee = SharedFees::save(db(), record, QVariant(), shares, m_water, sunnyOnly);
    QCOMPARE(fee.status, RuleOutcome::Refused);
    QCOMPARE(fee.message, WriteRefusals::areaOutOfScope());
    QCOMPARE(count(QStringLiteral("T_GTinfo")), 1);
    QCOMPARE(count(SharedFees::kTable), 0);
    QCOMPARE(count(PayableFees::kTable), 0);

    record.area = kSunny;
    // Back in kSunny the same record and batch save, giving one record and three shares.
    QVERIFY(SharedFees::save(db(), record, QVariant(), shares, m_water, sunnyOnly).isDone());

    // A household of the meter lives in another area: no share is billed to it.
    QSqlQuery q(db());
    // Moves building 2 room 101's household into another area; the refusal names that area,
    // building and room, and the second record is not written.
    QVERIFY(q.exec(QStringLiteral("update T_GTdetail set F_XQname = '月亮小区' where F_mainID = %1").arg(m_houses.at(2))));
    SharedFeeRecord another;
    PendingBatch moonShare = newRecordShares(&another);
    const RuleOutcome refused = SharedFees::save(db(), another, QVariant(), moonShare, m_water, sunnyOnly);
    QCOMPARE(refused.message, SharedFees::shareOutOfScopeRefusal(QStringLiteral("月亮小区"), QStringLiteral("2"),
                                                                 QStringLiteral("101")));
    QCOMPARE(count(SharedFees::kTable), 1);
    QCOMPARE(count(PayableFees::kTable), 3);
}

VEL_DB_TEST_MAIN(TestSharedFeeRules)
#include "tst_sharedfeerules.moc"
