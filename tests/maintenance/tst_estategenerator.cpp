/*
 * Tests of the estate generator, which writes areas, houses, fee items, monthly payable-fee
 * records and receipts from an EstateSize into a database holding no such records. Each test
 * builds its own TestDatabase, calls generate on it, and reads the tables back through the rows
 * and count helpers, which query the default connection. generateAndDump turns a whole generation
 * into comparable text, so runs with the same seed and with a different seed can be compared.
 * Failing runs are checked too: a database that already holds records is refused, and a table that
 * fails midway keeps none of its rows while tables written before it stay.
 */
#include "collection/rules/reconciliation.h"
#include "dbtestmain.h"
#include "maintenance/rules/estategenerator.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

using maintenance::EstateGenerator;
using maintenance::EstateSize;
using maintenance::GeneratedEstate;

namespace {

// Runs the query and returns every row as a list of values; on failure it warns with the query and
// the database error and returns an empty list.
QList<QVariantList> rows(const QString &sql)
{
    QList<QVariantList> out;
    QSqlQuery q;
    if (!q.exec(sql)) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return out;
    }
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

// The first value of the first row, or -1 when rows returned nothing, so a failed query fails any
// comparison against a real count.
int count(const QString &sql)
{
    const QList<QVariantList> r = rows(sql);
    return r.isEmpty() ? -1 : r.first().first().toInt();
}

// Two areas of 30 houses billed for 3 months, 60 houses in all; the 60 * 3 products in the tests
// below rest on these numbers, and the seed fixes the random choices.
EstateSize smallEstate()
{
    EstateSize size;
    size.areas = 2;
    size.housesPerArea = 30;
    size.months = 3;
    size.seed = 7;
    return size;
}

// Everything a generation writes, as text in a fixed order, keys left out.
QStringList estateDump()
{
    QStringList out;
    const QStringList tables{QStringLiteral("T_XQinfo"), QStringLiteral("T_FCinfo"), QStringLiteral("T_FYinfo"),
                             QStringLiteral("T_wyFYrec"), QStringLiteral("T_wyFKrec")};
    for (const QString &table : tables) {
        QSqlQuery q;
        // Ordering by F_ID keeps rows in insertion order, so two dumps line up; a table that
        // cannot be read is warned about and left out.
        if (!q.exec(QStringLiteral("select * from ") + table + QStringLiteral(" order by F_ID"))) {
            qWarning("%s", qPrintable(q.lastError().text()));
            continue;
        }
        while (q.next()) {
            QStringList row{table};
            for (int i = 0; i < q.record().count(); ++i)
                if (q.record().fieldName(i).compare(QStringLiteral("F_ID"), Qt::CaseInsensitive) != 0)
                    row << q.value(i).toString();
            out << row.join(QLatin1Char('|'));
        }
    }
    return out;
}

// Builds its own database for each call, so two calls start from the same empty state; an invalid
// database or a failed generation yields an empty list, which callers check.
QStringList generateAndDump(const EstateSize &size)
{
    TestDatabase tdb;
    if (!tdb.isValid())
        return {};
    QString error;
    if (!EstateGenerator(size).generate(tdb.db(), nullptr, &error)) {
        qWarning("%s", qPrintable(error));
        return {};
    }
    return estateDump();
}

}  // namespace

// The made-up estate: its sizes, the rules every payable-fee record keeps
// (readings that only grow, usage and amount due in step, paid rows settled
// by a receipt), and the same estate again for the same seed.
class TestEstateGenerator : public QObject {
    Q_OBJECT

private slots:
    void writesTheEstateAtItsSize_data();
    void writesTheEstateAtItsSize();
    void housesLookLikeAnEstate();
    void readingsGrowMonthByMonth();
    void amountsFollowQuantityAndPrice();
    void paidRowsAreSettledByTheirReceipt();
    void sameSeedGivesTheSameEstate();
    void refusesAnEstateThatHoldsRecords();
    void aTableThatFailsKeepsNoneOfItsRows();
};

void TestEstateGenerator::writesTheEstateAtItsSize_data()
{
    QTest::addColumn<int>("areas");
    QTest::addColumn<int>("houses");
    QTest::addColumn<int>("months");

    // Fee records are areas * houses * months * items: two areas of 150 houses over 2 months give
    // 600 * items, and months 0 gives none while areas and houses are still written.
    QTest::newRow("one house, one month") << 1 << 1 << 1;
    QTest::newRow("two areas, a few buildings") << 2 << 150 << 2;
    QTest::newRow("no billing yet") << 3 << 10 << 0;
}

void TestEstateGenerator::writesTheEstateAtItsSize()
{
    QFETCH(int, areas);
    QFETCH(int, houses);
    QFETCH(int, months);
    TestDatabase tdb;
    QVERIFY(tdb.isValid());

    // A code list that lost a charge kind gets it back.
    QSqlQuery removeKind;
    // Deletes one sftype row before generating; the checks at the end require the generator to put
    // it back.
    QVERIFY(removeKind.exec(QStringLiteral("delete from t_code where F_type = 'sftype' and F_name = '按自定义'")));

    EstateSize size;
    size.areas = areas;
    size.housesPerArea = houses;
    size.months = months;
    GeneratedEstate estate;
    QString error;
    QVERIFY2(EstateGenerator(size).generate(tdb.db(), &estate, &error), qPrintable(error));

    // Each house gets one record per fee item per month, which is what the fee record counts below
    // multiply out.
    const int items = int(EstateGenerator::feeItems().size());
    QCOMPARE(estate.areas.size(), areas);
    QCOMPARE(estate.houses, areas * houses);
    QCOMPARE(count(QStringLiteral("select count(*) from T_XQinfo")), areas);
    QCOMPARE(count(QStringLiteral("select count(distinct F_name) from T_XQinfo")), areas);
    QCOMPARE(count(QStringLiteral("select count(*) from T_FCinfo")), areas * houses);
    QCOMPARE(count(QStringLiteral("select count(*) from T_wyFYrec")), areas * houses * months * items);
    QCOMPARE(estate.feeRecords, areas * houses * months * items);
    QCOMPARE(count(QStringLiteral("select count(*) from T_wyFYrec where F_JFflag = 1")), estate.paidRecords);
    QCOMPARE(count(QStringLiteral("select count(*) from T_wyFKrec")), estate.receipts);
    // Houses are spread evenly: each generated area name holds exactly housesPerArea houses.
    for (const QString &area : std::as_const(estate.areas)) {
        QSqlQuery q;
        q.prepare(QStringLiteral("select count(*) from T_FCinfo where F_XQname = :area"));
        q.bindValue(QStringLiteral(":area"), area);
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toInt(), houses);
    }

    // Every charge kind has a fee item, and the code list offers every kind.
    QStringList kinds;
    for (const QVariantList &r : rows(QStringLiteral("select distinct F_SFtype from T_FYinfo")))
        kinds << r.first().toString();
    QStringList offered;
    for (const QVariantList &r : rows(QStringLiteral("select F_name from t_code where F_type = 'sftype'")))
        offered << r.first().toString();
    for (const QString &kind : EstateGenerator::chargeKinds()) {
        QVERIFY2(kinds.contains(kind), qPrintable(kind));
        QVERIFY2(offered.contains(kind), qPrintable(kind));
    }
    // Equal counts, with every kind present, mean the code list holds each charge kind once and
    // nothing else.
    QCOMPARE(int(offered.size()), int(EstateGenerator::chargeKinds().size()));
}

void TestEstateGenerator::housesLookLikeAnEstate()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    EstateSize size = smallEstate();
    // 400 houses in all, enough for the proportions below: fewer than 100 unsold and more than 200
    // occupied.
    size.housesPerArea = 200;
    QString error;
    QVERIFY2(EstateGenerator(size).generate(tdb.db(), nullptr, &error), qPrintable(error));

    // Mostly sold or occupied, some unsold, nothing else.
    const int all = count(QStringLiteral("select count(*) from T_FCinfo"));
    const int unsold = count(QStringLiteral("select count(*) from T_FCinfo where F_curStatus = '未销售'"));
    const int occupied = count(QStringLiteral("select count(*) from T_FCinfo where F_curStatus = '已入住'"));
    const int sold = count(QStringLiteral("select count(*) from T_FCinfo where F_curStatus = '已销售'"));
    // The three statuses add up to all houses, so no other status is written.
    QCOMPARE(unsold + occupied + sold, all);
    QVERIFY(unsold > 0);
    QVERIFY(unsold < all / 4);
    QVERIFY(occupied > all / 2);
    QVERIFY(sold > 0);

    // An unsold house has nobody; a sold one an owner; an occupied one residents.
    QCOMPARE(count(QStringLiteral("select count(*) from T_FCinfo where F_curStatus = '未销售' "
                                  "and (F_FZname <> '' or F_ZHnum <> 0)")),
             0);
    QCOMPARE(count(QStringLiteral("select count(*) from T_FCinfo where F_curStatus <> '未销售' "
                                  "and COALESCE(F_FZname,'') = ''")),
             0);
    QCOMPARE(count(QStringLiteral("select count(*) from T_FCinfo where F_curStatus = '已入住' "
                                  "and (COALESCE(F_ZHname,'') = '' or F_ZHnum < 1)")),
             0);
    QCOMPARE(count(QStringLiteral("select count(*) from T_FCinfo where F_buildArea <= 0 or F_buildArea is null")), 0);

    // The house window keeps room numbers unique within area and building.
    QCOMPARE(count(QStringLiteral("select count(*) from (select F_XQname, F_LDcode, F_code from T_FCinfo "
                                  "group by F_XQname, F_LDcode, F_code having count(*) > 1) d")),
             0);
    // The buildings an area tree shows: more than one for two hundred houses.
    QVERIFY(count(QStringLiteral("select count(distinct F_LDcode) from T_FCinfo")) > 2);

    // Identity numbers carry a valid check character.
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    // Each ID has 18 characters; the first 17 digits, weighted and summed, taken modulo 11, index
    // the eleven-character string that gives the expected last character.
    for (const QVariantList &r : rows(QStringLiteral("select F_SFZcode from T_FCinfo where F_SFZcode <> ''"))) {
        const QString id = r.first().toString();
        QCOMPARE(id.size(), 18);
        int sum = 0;
        for (int i = 0; i < 17; ++i)
            sum += id.at(i).digitValue() * weights[i];
        QCOMPARE(id.at(17), QLatin1Char("10X98765432"[sum % 11]));
    }
}

void TestEstateGenerator::readingsGrowMonthByMonth()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    QString error;
    QVERIFY2(EstateGenerator(smallEstate()).generate(tdb.db(), nullptr, &error), qPrintable(error));

    // Sorted by house, fee name and period end, so each usage item's months follow one another; 60
    // houses * 3 months * 2 usage items give 360 rows.
    const QList<QVariantList> readings = rows(QStringLiteral(
        "select F_mainID, F_SFname, F_Bamount, F_Eamount, F_toDate, F_fromDate from T_wyFYrec "
        "where F_SFtype = '按用量' order by F_mainID, F_SFname, F_toDate"));
    QCOMPARE(int(readings.size()), 60 * 3 * 2);
    for (int i = 0; i < readings.size(); ++i) {
        const QVariantList &r = readings.at(i);
        QVERIFY2(r.at(3).toDouble() > r.at(2).toDouble(), "this reading above the previous one");
        QVERIFY(r.at(2).toDouble() >= 0);
        // Every period starts exactly one month before it ends.
        QCOMPARE(r.at(5).toDate(), r.at(4).toDate().addMonths(-1));
        // Only neighbouring rows of the same house and fee item are chained; the first month of
        // each pair has nothing before it.
        if (i > 0 && r.at(0) == readings.at(i - 1).at(0) && r.at(1) == readings.at(i - 1).at(1)) {
            // The month after starts where the month before ended.
            QCOMPARE(r.at(2).toDouble(), readings.at(i - 1).at(3).toDouble());
            QCOMPARE(r.at(4).toDate(), readings.at(i - 1).at(4).toDate().addMonths(1));
        }
    }
}

void TestEstateGenerator::amountsFollowQuantityAndPrice()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    QString error;
    QVERIFY2(EstateGenerator(smallEstate()).generate(tdb.db(), nullptr, &error), qPrintable(error));

    // Joins each fee record to its house by F_mainID and to its fee item by name; 60 houses * 3
    // months * 5 items give 900 rows.
    const QList<QVariantList> records = rows(QStringLiteral(
        "select FY.F_SFtype, FY.F_Bamount, FY.F_Eamount, FY.F_amount, FY.F_price, FY.F_totalPrice, "
        "FC.F_buildArea, FC.F_ZHnum, FI.F_SFprice from T_wyFYrec FY "
        "join T_FCinfo FC on FC.F_ID = FY.F_mainID join T_FYinfo FI on FI.F_name = FY.F_SFname"));
    QCOMPARE(int(records.size()), 60 * 3 * 5);
    for (const QVariantList &r : records) {
        const QString kind = r.at(0).toString();
        const double amount = r.at(3).toDouble();
        // For every kind the quantity is end minus begin reading, the total is quantity times
        // price, and the price is the fee item's own.
        QCOMPARE(amount, r.at(2).toDouble() - r.at(1).toDouble());
        QCOMPARE(r.at(5).toDouble(), amount * r.at(4).toDouble());
        QCOMPARE(r.at(4).toDouble(), r.at(8).toDouble());
        // Billing's quantity rule: building area, else the number of residents.
        if (kind == QStringLiteral("按面积"))
            QCOMPARE(amount, r.at(6).toDouble());
        else if (kind != QStringLiteral("按用量"))
            QCOMPARE(amount, r.at(7).toDouble());
    }
}

void TestEstateGenerator::paidRowsAreSettledByTheirReceipt()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    GeneratedEstate estate;
    QString error;
    QVERIFY2(EstateGenerator(smallEstate()).generate(tdb.db(), &estate, &error), qPrintable(error));
    // The estate must hold both paid and unpaid records for the settlement rules below to mean
    // anything.
    QVERIFY(estate.paidRecords > 0);
    QVERIFY(estate.paidRecords < estate.feeRecords);

    // A paid row always has a receipt code and an unpaid one never does; COALESCE lets null flags
    // and codes count as 0 and empty.
    QCOMPARE(count(QStringLiteral("select count(*) from T_wyFYrec where F_JFflag = 1 and COALESCE(F_JFcode,'') = ''")),
             0);
    QCOMPARE(count(QStringLiteral("select count(*) from T_wyFYrec where COALESCE(F_JFflag,0) = 0 "
                                  "and COALESCE(F_JFcode,'') <> ''")),
             0);
    // Every receipt settles exactly its household's rows with its number.
    const QList<QVariantList> receipts = rows(QStringLiteral(
        "select FK.F_code, FK.F_XDnum, FK.F_FKprice, count(FY.F_ID), sum(FY.F_totalPrice), "
        "min(FY.F_mainID), max(FY.F_mainID), FK.F_mainID "
        "from T_wyFKrec FK left join T_wyFYrec FY on FY.F_JFcode = FK.F_code "
        "group by FK.F_code, FK.F_XDnum, FK.F_FKprice, FK.F_mainID"));
    // The left join keeps receipts with no fee rows, so one settling nothing still shows up and
    // fails the count match.
    QCOMPARE(int(receipts.size()), estate.receipts);
    // Receipt numbers are "20", six digits, then at least three more digits.
    const QRegularExpression number(QStringLiteral("^20[0-9]{6}[0-9]{3,}$"));
    for (const QVariantList &r : receipts) {
        QVERIFY2(number.match(r.at(0).toString()).hasMatch(), qPrintable(r.at(0).toString()));
        // F_XDnum must equal the number of fee rows bearing the receipt's code, F_FKprice their
        // summed totals within 1e-6, and both the least and greatest F_mainID of those rows the
        // receipt's own F_mainID, so it settles one household only.
        QCOMPARE(r.at(1).toInt(), r.at(3).toInt());
        QVERIFY(std::abs(r.at(2).toDouble() - r.at(4).toDouble()) < 1e-6);
        QCOMPARE(r.at(5).toInt(), r.at(7).toInt());
        QCOMPARE(r.at(6).toInt(), r.at(7).toInt());
    }
    // No paid row points at a receipt that does not exist.
    QCOMPARE(count(QStringLiteral("select count(*) from T_wyFYrec FY where F_JFflag = 1 and not exists "
                                  "(select 1 from T_wyFKrec FK where FK.F_code = FY.F_JFcode)")),
             0);
    // The money agrees with itself, the money trail included.
    QCOMPARE(collection::Reconciliation(tdb.db()).problems(), QStringList());
}

void TestEstateGenerator::sameSeedGivesTheSameEstate()
{
    const QStringList first = generateAndDump(smallEstate());
    QVERIFY(!first.isEmpty());
    // A second generation with the same seed must dump identically, while seed + 1 must change
    // something.
    QCOMPARE(generateAndDump(smallEstate()), first);

    EstateSize other = smallEstate();
    other.seed += 1;
    const QStringList different = generateAndDump(other);
    QVERIFY(!different.isEmpty());
    QVERIFY(different != first);
}

void TestEstateGenerator::refusesAnEstateThatHoldsRecords()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    QSqlQuery q;
    // A single existing fee item is enough for the generator to refuse; its error names the table
    // and no area or house is written.
    QVERIFY(q.exec(QStringLiteral("insert into T_FYinfo (F_code, F_name, F_SFtype, F_SFprice) "
                                  "values ('001', '水费', '按用量', 2)")));
    QString error;
    QVERIFY(!EstateGenerator(smallEstate()).generate(tdb.db(), nullptr, &error));
    QVERIFY(error.contains(QStringLiteral("T_FYinfo")));
    QCOMPARE(count(QStringLiteral("select count(*) from T_XQinfo")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from T_FCinfo")), 0);
}

void TestEstateGenerator::aTableThatFailsKeepsNoneOfItsRows()
{
    QString thirdReceipt;
    {
        TestDatabase tdb;
        QVERIFY(tdb.isValid());
        QString error;
        QVERIFY2(EstateGenerator(smallEstate()).generate(tdb.db(), nullptr, &error), qPrintable(error));
        const QList<QVariantList> codes = rows(QStringLiteral("select F_code from T_wyFKrec order by F_ID"));
        QVERIFY(codes.size() > 3);
        thirdReceipt = codes.at(2).first().toString();
    }

    // A receipt already holding the third number stops the receipts midway.
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    QSqlQuery q;
    // Pre-writes a receipt with that number, so writing receipts stops at the third one.
    q.prepare(QStringLiteral("insert into T_wyFKrec (F_code, F_memo1) values (:code, :memo)"));
    q.bindValue(QStringLiteral(":code"), thirdReceipt);
    q.bindValue(QStringLiteral(":memo"), QStringLiteral("kept"));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QString error;
    QVERIFY(!EstateGenerator(smallEstate()).generate(tdb.db(), nullptr, &error));
    QVERIFY(error.contains(QStringLiteral("T_wyFKrec")));
    // Only the pre-written receipt is left, so the receipts written before the clash were undone,
    // while the fee records written earlier keep all 900 rows.
    QCOMPARE(count(QStringLiteral("select count(*) from T_wyFKrec")), 1);
    // The tables written before it stay whole.
    QCOMPARE(count(QStringLiteral("select count(*) from T_wyFYrec")), 60 * 3 * 5);
}

VEL_DB_TEST_MAIN(TestEstateGenerator)
#include "tst_estategenerator.moc"
