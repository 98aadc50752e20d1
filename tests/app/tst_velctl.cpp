/*
 * Runs the velctl tool against a database filled by EstateGenerator and checks its exit codes, its
 * messages and what it leaves in the tables. init makes a fresh fixture with two areas of six
 * houses and two months of bills. The helpers scalar, unpaidHouseOf and fingerprint read that
 * database directly. Runs that must be refused compare a fingerprint taken before and after.
 * Operators other than the fixture's own are added with addOperator and run through velctlAs. A
 * restore is run only while the fixture's own connection is closed, and the connection is reopened
 * afterwards.
 */
#include "access/rules/permissioncatalog.h"
#include "app/rules/money.h"
#include "app/rules/writerefusals.h"
#include "dbtestmain.h"
#include "maintenance/rules/estategenerator.h"
#include "maintenance/rules/restoreaccess.h"
#include "velctlfixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

// velctl as a script runs it, a separate process on the database of a
// Config.ini: the monthly billing, a payment and its cancellation, and a
// plain message with a non-zero exit for whatever is typed wrong. An operator
// logs in for each run (the fixture's runs as "admin"); what the operator may
// not do is refused with exit 4 and leaves the database as it was.
class TestVelctl : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void demoGoesOnlyIntoADatabaseWithoutData();
    void billsAnAreaOnceAMonthUnlessAskedAgain();
    void paysAndCancelsLeavingTheMoneyReconciled();
    void paysEveryTotalTheDeskTakes_data();
    void paysEveryTotalTheDeskTakes();
    void exportsAWindowsListAsSpreadsheetOrReport();
    void backsUpIntoAFolder();
    void restoresABackupAndRefusesAnythingElse();
    void refusesBadInputWithAMessage_data();
    void refusesBadInputWithAMessage();
    void operatorDoesOnlyWhatItsWindowsAllow_data();
    void operatorDoesOnlyWhatItsWindowsAllow();
    void loginRefusedAndLogged_data();
    void loginRefusedAndLogged();
    void writesTheOperatorsName();
    void exportsOnlyTheOperatorsAreas();

private:
    // Prepares the statement, binds each named value and returns the first column of the first row
    // as a double. It returns -1 when the statement fails or returns no row.
    double scalar(const QString &sql, const QVariantMap &binds = {}) const;
    // What a refused run must leave as it was: the money, the bills and the log.
    QString fingerprint() const;
    // Gives the lowest house id that has an unpaid fee record in the area; when there is none, the
    // NULL minimum reads as 0.
    int unpaidHouseOf(const QString &area) const;
    std::unique_ptr<VelctlFixture> m_fixture;
    maintenance::GeneratedEstate m_estate;
};

void TestVelctl::init()
{
    m_fixture = std::make_unique<VelctlFixture>();
    QVERIFY(m_fixture->isValid());
    // Two areas give the tests an area A to work in and an area B to be refused from; two months
    // give every house more than one bill.
    maintenance::EstateSize size;
    size.areas = 2;
    size.housesPerArea = 6;
    size.months = 2;
    QString error;
    QVERIFY2(maintenance::EstateGenerator(size).generate(m_fixture->db(), &m_estate, &error), qPrintable(error));
}

void TestVelctl::cleanup()
{
    m_fixture.reset();
}

double TestVelctl::scalar(const QString &sql, const QVariantMap &binds) const
{
    QSqlQuery q(m_fixture->db());
    q.prepare(sql);
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        q.bindValue(it.key(), it.value());
    if (!q.exec() || !q.next())
        return -1;
    return q.value(0).toDouble();
}

QString TestVelctl::fingerprint() const
{
    QStringList parts;
    // Joins six counts with '/': all fee records, paid fee records, payments, money-trail lines,
    // T_YSKrec rows and log rows. Any row added to or removed from these tables changes the
    // string.
    for (const char *sql : {"select count(*) from T_wyFYrec", "select count(*) from T_wyFYrec where F_JFflag = 1",
                            "select count(*) from T_wyFKrec", "select count(*) from T_moneyTrail",
                            "select count(*) from T_YSKrec", "select count(*) from LogRec"})
        parts << QString::number(scalar(QString::fromLatin1(sql)));
    return parts.join(QLatin1Char('/'));
}

int TestVelctl::unpaidHouseOf(const QString &area) const
{
    return int(scalar(QStringLiteral("select min(F_mainID) from T_wyFYrec where COALESCE(F_JFflag,0) = 0 "
                                     "and F_XQname = :area"),
                      {{QStringLiteral(":area"), area}}));
}

void TestVelctl::demoGoesOnlyIntoADatabaseWithoutData()
{
    // One house is an office's data: no demonstration mixes with it or replaces it.
    VelctlFixture office;
    QVERIFY(office.isValid());
    QSqlQuery house(office.db());
    // A single house row is enough for the database to count as holding data.
    QVERIFY(house.exec(QStringLiteral("insert into T_FCinfo(F_code, F_XQname) values('0101', '东区')")));
    // Adds up the rows of houses, areas and fee records; after both refusals it must still be the
    // single house.
    const auto rows = [&office] {
        QSqlQuery q(office.db());
        q.exec(QStringLiteral("select (select count(*) from T_FCinfo) + (select count(*) from T_XQinfo) "
                              "+ (select count(*) from T_wyFYrec)"));
        return q.next() ? q.value(0).toInt() : -1;
    };
    const QStringList demo{QStringLiteral("demo"), QStringLiteral("--houses"), QStringLiteral("30"),
                           QStringLiteral("--months"), QStringLiteral("3")};
    // Demo is refused with exit 1 both without a login and through the fixture's velctl run.
    for (const VelctlFixture::Run &refused : {office.run(demo), office.velctl(demo)}) {
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("holds data already")), qPrintable(refused.err));
    }
    // No option empties a database any more.
    const VelctlFixture::Run forced = office.velctl(demo + QStringList{QStringLiteral("--force")});
    QCOMPARE(forced.exitCode, 2);
    QVERIFY2(forced.err.contains(QStringLiteral("unknown option --force")), qPrintable(forced.err));
    QCOMPARE(rows(), 1);

    // A fresh database takes one, without a login.
    VelctlFixture fresh;
    QVERIFY(fresh.isValid());
    // On an empty database demo runs without a login: 30 distinct houses are billed over 3
    // distinct billing dates.
    const VelctlFixture::Run made = fresh.run(demo + QStringList{QStringLiteral("--json")});
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
    QSqlQuery q(fresh.db());
    QVERIFY(q.exec(QStringLiteral("select count(*), count(distinct F_mainID) from T_wyFYrec")) && q.next());
    QVERIFY(q.value(0).toInt() > 0);
    QCOMPARE(q.value(1).toInt(), 30);
    q.finish();
    QVERIFY(q.exec(QStringLiteral("select count(distinct F_SFdate) from T_wyFYrec")) && q.next());
    QCOMPARE(q.value(0).toInt(), 3);
    q.finish();
    // Demo must put at least one row in each of these tables, and the table that is empty is named
    // in the failure.
    for (const char *table : {"T_carPos", "T_publicSet", "T_BJinfo", "T_XLinfo", "T_YSKrec", "T_wyFKrec", "T_GTinfo",
                              "T_GTdetail", "T_wyGTrec", "t_ZHBX", "t_ZHBXdetail", "T_PJinfo", "T_pjJHrec"}) {
        QVERIFY(q.exec(QStringLiteral("select count(*) from ") + QLatin1String(table)) && q.next());
        QVERIFY2(q.value(0).toInt() > 0, table);
        q.finish();
    }
    // The demonstration data must reconcile with exit 0.
    const VelctlFixture::Run reconciled = fresh.velctl({QStringLiteral("reconcile")});
    QVERIFY2(reconciled.exitCode == 0, qPrintable(reconciled.out + reconciled.err));

    // A non-numeric --houses gives exit 2 even on the office database, where a well-formed demo is
    // refused with 1, so the argument is checked before the database is.
    const VelctlFixture::Run bad = office.run({QStringLiteral("demo"), QStringLiteral("--houses"), QStringLiteral("many")});
    QCOMPARE(bad.exitCode, 2);
}

void TestVelctl::billsAnAreaOnceAMonthUnlessAskedAgain()
{
    const QString area = m_estate.areas.first();
    const fees::CurrentFee item = m_estate.feeItems.last();
    const QVariantMap binds{{QStringLiteral(":area"), area}, {QStringLiteral(":item"), item.name}};
    const QString countSql = QStringLiteral("select count(*) from T_wyFYrec where F_XQname = :area and F_SFname = :item");
    const double before = scalar(countSql, binds);
    const double houses = scalar(QStringLiteral("select count(*) from T_FCinfo where F_XQname = :area"),
                                 {{QStringLiteral(":area"), area}});

    // The area typed in other letter case is the same area.
    const QStringList bill{QStringLiteral("bill"), QStringLiteral("--area"), area.toLower(), QStringLiteral("--item"),
                           item.name, QStringLiteral("--date"), QStringLiteral("2026-11-25"), QStringLiteral("--json")};
    const VelctlFixture::Run first = m_fixture->velctl(bill);
    QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    const QJsonObject json = QJsonDocument::fromJson(first.out.toUtf8()).object();
    QCOMPARE(json.value(QStringLiteral("houses")).toInt(), int(houses));
    QCOMPARE(json.value(QStringLiteral("deadline")).toString(), QStringLiteral("2026-12-25"));
    QCOMPARE(scalar(countSql, binds), before + houses);

    // The same month again would charge twice: refused unless --again.
    const VelctlFixture::Run twice = m_fixture->velctl(bill.mid(0, 7));
    QCOMPARE(twice.exitCode, 1);
    QVERIFY2(twice.err.contains(QStringLiteral("--again")), qPrintable(twice.err));
    QCOMPARE(scalar(countSql, binds), before + houses);
    // With --again a second set of records is added, bringing the count to before plus twice the
    // houses, and the plain output starts with "billed ".
    const VelctlFixture::Run again = m_fixture->velctl(bill.mid(0, 7) << QStringLiteral("--again"));
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    QVERIFY2(again.out.startsWith(QStringLiteral("billed ")), qPrintable(again.out));
    QCOMPARE(scalar(countSql, binds), before + 2 * houses);
}

void TestVelctl::paysAndCancelsLeavingTheMoneyReconciled()
{
    // Picks any house that still has an unpaid record; the pay and cancel below work on that
    // house.
    const int house = int(scalar(QStringLiteral("select min(F_mainID) from T_wyFYrec where COALESCE(F_JFflag,0) = 0")));
    QVERIFY(house > 0);
    const QVariantMap binds{{QStringLiteral(":h"), house}};
    const QString unpaidSql =
        QStringLiteral("select count(*) from T_wyFYrec where F_mainID = :h and COALESCE(F_JFflag,0) = 0");
    const double unpaid = scalar(unpaidSql, binds);
    const double owed = scalar(QStringLiteral("select sum(F_totalPrice) from T_wyFYrec where F_mainID = :h "
                                              "and COALESCE(F_JFflag,0) = 0"),
                               binds);

    // Pays all of the house's unpaid records with a discount of 0.5 and asks for JSON, which lists
    // the paid records and the receipt code.
    const VelctlFixture::Run paid = m_fixture->velctl({QStringLiteral("pay"), QStringLiteral("--house"),
                                                       QString::number(house), QStringLiteral("--all"),
                                                       QStringLiteral("--discount"), QStringLiteral("0.5"),
                                                       QStringLiteral("--json")});
    QVERIFY2(paid.exitCode == 0, qPrintable(paid.err));
    const QJsonObject json = QJsonDocument::fromJson(paid.out.toUtf8()).object();
    const QString receipt = json.value(QStringLiteral("receipt")).toString();
    QVERIFY(!receipt.isEmpty());
    QCOMPARE(json.value(QStringLiteral("records")).toArray().size(), int(unpaid));
    QCOMPARE(scalar(unpaidSql, binds), 0.0);
    // The stored amount is what is owed less 50 cents, computed through Money so that both sides
    // are rounded to cents the same way.
    QCOMPARE(scalar(QStringLiteral("select F_SKprice from T_wyFKrec where F_code = :r"), {{QStringLiteral(":r"), receipt}}),
             (*Money::fromDouble(owed) - Money::fromCents(50)).toDouble());

    // Reconcile reports 0 problems after the payment.
    const VelctlFixture::Run clean = m_fixture->velctl({QStringLiteral("reconcile")});
    QVERIFY2(clean.exitCode == 0 && clean.out.contains(QStringLiteral("0 problems")), qPrintable(clean.out + clean.err));

    // Cancelling the receipt makes every paid record unpaid again, and the JSON reconcile then
    // counts 0 problems.
    const VelctlFixture::Run cancelled = m_fixture->velctl({QStringLiteral("cancel"), receipt});
    QVERIFY2(cancelled.exitCode == 0, qPrintable(cancelled.err));
    QCOMPARE(scalar(unpaidSql, binds), unpaid);
    const VelctlFixture::Run reconciled = m_fixture->velctl({QStringLiteral("reconcile"), QStringLiteral("--json")});
    QCOMPARE(reconciled.exitCode, 0);
    QCOMPARE(QJsonDocument::fromJson(reconciled.out.toUtf8()).object().value(QStringLiteral("count")).toInt(), 0);
}

void TestVelctl::paysEveryTotalTheDeskTakes_data()
{
    // total is the amount stored on the fee record; due is the amount the JSON shows for it.
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("due");
    // Each a product of a quantity and a price that ends in half a cent.
    QTest::newRow("12.5 × 0.81") << 10.125 << "10.13";
    QTest::newRow("half a cent") << 0.005 << "0.01";
    QTest::newRow("3.5 × 3.535") << 12.3725 << "12.37";
    QTest::newRow("just under a hundred") << 99.995 << "100.00";
    QTest::newRow("1.45 × 50.5") << 73.225 << "73.23";
    QTest::newRow("large") << 123456.875 << "123456.88";
}

// The total is taken to the ten-thousandth as stored; the receipt shows it
// rounded as the desk shows it.
void TestVelctl::paysEveryTotalTheDeskTakes()
{
    QFETCH(double, total);
    QFETCH(QString, due);
    QSqlQuery q(m_fixture->db());
    // Copies the fee record with the lowest id as a new unpaid record carrying the test's total;
    // RETURNING gives the new record's id and its house.
    q.prepare(QStringLiteral("insert into T_wyFYrec(F_mainID,F_XQname,F_LDcode,F_FZcode,F_SFname,F_totalPrice,F_JFflag) "
                             "select F_mainID,F_XQname,F_LDcode,F_FZcode,F_SFname,:total,0 from T_wyFYrec "
                             "where F_ID = (select min(F_ID) from T_wyFYrec) returning F_ID, F_mainID"));
    q.bindValue(QStringLiteral(":total"), total);
    QVERIFY2(q.exec() && q.next(), qPrintable(q.lastError().text()));
    const QString record = q.value(0).toString();
    const QString house = q.value(1).toString();
    q.finish();
    // Pays only that record and gives no --tendered; the JSON must then show change 0.00.
    const VelctlFixture::Run paid = m_fixture->velctl(
        {QStringLiteral("pay"), QStringLiteral("--house"), house, QStringLiteral("--records"), record, QStringLiteral("--json")});
    QVERIFY2(paid.exitCode == 0, qPrintable(paid.err));
    const QJsonObject json = QJsonDocument::fromJson(paid.out.toUtf8()).object();
    QCOMPARE(json.value(QStringLiteral("due")).toString(), due);
    QCOMPARE(json.value(QStringLiteral("change")).toString(), QStringLiteral("0.00"));
    const QVariantMap receipt{{QStringLiteral(":r"), json.value(QStringLiteral("receipt")).toString()}};
    // The payment stores the unrounded total, not the rounded due, so 10.125 is kept as 10.125
    // while the receipt shows 10.13.
    QCOMPARE(scalar(QStringLiteral("select F_SKprice from T_wyFKrec where F_code = :r"), receipt), total);
    QCOMPARE(scalar(QStringLiteral("select F_ZLprice from T_wyFKrec where F_code = :r"), receipt), 0.0);
}

void TestVelctl::exportsAWindowsListAsSpreadsheetOrReport()
{
    QTemporaryDir out;
    // The arrears list is expected to have one row for each distinct house with an unpaid record.
    const double owing = scalar(QStringLiteral("select count(distinct F_mainID) from T_wyFYrec where COALESCE(F_JFflag,0) = 0"));
    // The same window's list is exported twice, and the file extension picks the spreadsheet or
    // the report format.
    for (const QString &file : {QStringLiteral("arrears.xlsx"), QStringLiteral("arrears.pdf")}) {
        const QString path = out.filePath(file);
        const VelctlFixture::Run run =
            m_fixture->velctl({QStringLiteral("export"), QStringLiteral("TfrmWYQKbillTJ"), QStringLiteral("--out"), path});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The arrears list has a row for every household that owes.
        QVERIFY2(run.out.contains(QStringLiteral(": %1 rows written").arg(int(owing))), qPrintable(run.out));
        // More than 1000 bytes shows that content was written, not just an empty file.
        QVERIFY(QFileInfo(path).size() > 1000);
    }
    // An unknown window name gives exit 2, names the window and writes no file.
    const VelctlFixture::Run unknown = m_fixture->velctl(
        {QStringLiteral("export"), QStringLiteral("TfrmNoSuchWindow"), QStringLiteral("--out"), out.filePath(QStringLiteral("x.xlsx"))});
    QCOMPARE(unknown.exitCode, 2);
    QVERIFY2(unknown.err.contains(QStringLiteral("no window named TfrmNoSuchWindow")), qPrintable(unknown.err));
    QVERIFY(!QFileInfo::exists(out.filePath(QStringLiteral("x.xlsx"))));
    // An extension that matches neither format gives exit 2.
    const VelctlFixture::Run badFile = m_fixture->velctl(
        {QStringLiteral("export"), QStringLiteral("TfrmWYQKbillTJ"), QStringLiteral("--out"), out.filePath(QStringLiteral("x.doc"))});
    QCOMPARE(badFile.exitCode, 2);
}

void TestVelctl::backsUpIntoAFolder()
{
    QTemporaryDir out;
    // The folder does not exist before the run, and the file the JSON reports must lie directly in
    // it.
    const QString folder = out.filePath(QStringLiteral("nightly"));
    const VelctlFixture::Run run =
        m_fixture->velctl({QStringLiteral("backup"), QStringLiteral("--to"), folder, QStringLiteral("--json")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString file = QJsonDocument::fromJson(run.out.toUtf8()).object().value(QStringLiteral("file")).toString();
    QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(folder).absoluteFilePath());
    QFile copy(file);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    // The first bytes must be the header of an SQLite database file or of a PostgreSQL
    // custom-format dump, whichever backend the fixture uses.
    const QByteArray head = copy.read(16);
    QVERIFY2(head.startsWith("SQLite format 3") || head.startsWith("PGDMP"), head.constData());

    const VelctlFixture::Run nowhere =
        m_fixture->velctl({QStringLiteral("backup"), QStringLiteral("--to"), QStringLiteral("/proc/no/such/folder")});
    QCOMPARE(nowhere.exitCode, 2);
}

void TestVelctl::restoresABackupAndRefusesAnythingElse()
{
    QTemporaryDir out;
    // The backup is taken before the payment, so restoring it must undo that payment.
    const VelctlFixture::Run backup =
        m_fixture->velctl({QStringLiteral("backup"), QStringLiteral("--to"), out.path(), QStringLiteral("--json")});
    QVERIFY2(backup.exitCode == 0, qPrintable(backup.err));
    const QString file = QJsonDocument::fromJson(backup.out.toUtf8()).object().value(QStringLiteral("file")).toString();
    const QString unpaidSql = QStringLiteral("select count(*) from T_wyFYrec where COALESCE(F_JFflag,0) = 0");
    const double unpaid = scalar(unpaidSql);
    const int house = int(scalar(QStringLiteral("select min(F_mainID) from T_wyFYrec where COALESCE(F_JFflag,0) = 0")));
    QCOMPARE(m_fixture->velctl({QStringLiteral("pay"), QStringLiteral("--house"), QString::number(house),
                                QStringLiteral("--all")})
                 .exitCode,
             0);
    QVERIFY(scalar(unpaidSql) < unpaid);

    // A file that is not a backup changes nothing and says why.
    const QString junk = out.filePath(QStringLiteral("junk.back"));
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    // This is the access code that the restores in these tests are given; the operator test shows
    // that 123456 is refused.
    const QString code = QStringLiteral("528463");
    const VelctlFixture::Run refused =
        m_fixture->velctl({QStringLiteral("restore"), junk, QStringLiteral("--accept-data-loss"), QStringLiteral("--access-code"), code});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY(!refused.err.trimmed().isEmpty());
    QVERIFY(scalar(unpaidSql) < unpaid);

    // The backup brings the payment's records back unpaid.
    m_fixture->disconnect();
    const VelctlFixture::Run restored =
        m_fixture->velctl({QStringLiteral("restore"), file, QStringLiteral("--end-sessions"), QStringLiteral("--accept-data-loss"),
                           QStringLiteral("--access-code"), code});
    QVERIFY2(restored.exitCode == 0, qPrintable(restored.err));
    QVERIFY(m_fixture->reconnect());
    // The unpaid count is back to its value before the payment, and the restored database
    // reconciles.
    QCOMPARE(scalar(unpaidSql), unpaid);
    QCOMPARE(m_fixture->velctl({QStringLiteral("reconcile")}).exitCode, 0);
}

void TestVelctl::refusesBadInputWithAMessage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    QTest::addColumn<bool>("showsUsage");
    // AREA, ITEM and HOUSE are placeholders that the test replaces with the estate's first area,
    // its first fee item and that area's lowest unpaid house.
    const QString date = QStringLiteral("2026-11-25");
    QTest::newRow("unknown area") << QStringList{"bill", "--area", "无此小区", "--item", "ITEM", "--date", date} << 2
                                  << "no area named" << false;
    QTest::newRow("unknown fee item") << QStringList{"bill", "--area", "AREA", "--item", "无此费用", "--date", date} << 2
                                      << "no fee item named" << false;
    // A quote in an area name is looked up as a plain name and reported as an unknown area.
    QTest::newRow("an area with a quote") << QStringList{"bill", "--area", "x' or '1'='1", "--item", "ITEM", "--date", date}
                                          << 2 << "no area named" << false;
    QTest::newRow("date not a date") << QStringList{"bill", "--area", "AREA", "--item", "ITEM", "--date", "25.11.2026"}
                                     << 2 << "yyyy-MM-dd" << false;
    QTest::newRow("deadline before date")
        << QStringList{"bill", "--area", "AREA", "--item", "ITEM", "--date", date, "--deadline", "2026-11-01"} << 2
        << "deadline" << false;
    // Exit 2 is for input that cannot be used; the only exit 1 here is the short payment, which
    // waits for --short-payment. showsUsage says whether the usage text appears.
    QTest::newRow("house that does not exist") << QStringList{"pay", "--house", "999999", "--all"} << 2
                                               << "no house with id 999999" << false;
    QTest::newRow("house not a number") << QStringList{"pay", "--house", "abc", "--all"} << 2 << "usage: velctl pay"
                                        << true;
    QTest::newRow("record of another house") << QStringList{"pay", "--house", "HOUSE", "--records", "999999"} << 2
                                             << "not an unpaid record" << false;
    QTest::newRow("discount in letters") << QStringList{"pay", "--house", "HOUSE", "--all", "--discount", "ten"} << 2
                                         << "amount of money" << false;
    QTest::newRow("negative tendered") << QStringList{"pay", "--house", "HOUSE", "--all", "--tendered", "-5"} << 2
                                       << "amount of money" << false;
    // An exponent, a negative amount, letters and an amount too large all give the same "amount of
    // money" message.
    QTest::newRow("tendered with an exponent") << QStringList{"pay", "--house", "HOUSE", "--all", "--tendered", "1e3"}
                                               << 2 << "amount of money" << false;
    QTest::newRow("tendered beyond any amount")
        << QStringList{"pay", "--house", "HOUSE", "--all", "--tendered", "100000000000"} << 2 << "amount of money" << false;
    // The cash desk asks before it takes less than is due.
    QTest::newRow("short payment not meant") << QStringList{"pay", "--house", "HOUSE", "--all", "--tendered", "0.01"}
                                             << 1 << "--short-payment" << false;
    QTest::newRow("receipt that does not exist") << QStringList{"cancel", "XX0000000000"} << 2
                                                 << "no receipt XX0000000000" << false;
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "usage: velctl COMMAND" << true;
    QTest::newRow("unknown option") << QStringList{"reconcile", "--verbose"} << 2 << "unknown option --verbose" << true;
    QTest::newRow("option of another command") << QStringList{"backup", "--again"} << 2 << "unknown option --again"
                                               << true;
    // An option given twice is refused with exit 2 and the usage text.
    QTest::newRow("option given twice") << QStringList{"bill", "--area", "AREA", "--area", "AREA", "--item", "ITEM",
                                                       "--date", date}
                                        << 2 << "--area is given twice" << true;
    // A value option at the end of the line, or followed by another option, is reported as wanting
    // a value, so "--json" is never taken as the folder.
    QTest::newRow("value option last") << QStringList{"backup", "--to"} << 2 << "--to wants a value" << true;
    // It made a folder named "--json" once.
    QTest::newRow("option as a value") << QStringList{"backup", "--to", "--json"} << 2 << "--to wants a value" << true;
    QTest::newRow("switch as a value") << QStringList{"pay", "--house", "--all", "HOUSE"} << 2
                                             << "--house wants a value" << true;
    // A restore without its access code prints the restore usage and exits 2.
    QTest::newRow("restore without access code") << QStringList{"restore", "x.back"} << 2 << "usage: velctl restore"
                                                 << true;
    // Giving --password-file here gives exit 2 and "one place"; the login test below gives the
    // same message when no password source is given.
    QTest::newRow("two password sources") << QStringList{"reconcile", "--password-file", "/dev/null"} << 2
                                          << "one place" << false;
}

void TestVelctl::refusesBadInputWithAMessage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QFETCH(bool, showsUsage);
    arguments.replaceInStrings(QStringLiteral("AREA"), m_estate.areas.first());
    arguments.replaceInStrings(QStringLiteral("ITEM"), m_estate.feeItems.first().name);
    arguments.replaceInStrings(QStringLiteral("HOUSE"), QString::number(unpaidHouseOf(m_estate.areas.first())));
    // The fingerprint is taken after the placeholders are resolved, so the comparison covers only
    // the run itself.
    const QString before = fingerprint();
    const VelctlFixture::Run run = m_fixture->velctl(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    QCOMPARE(run.err.contains(QStringLiteral("usage: velctl")), showsUsage);
    QCOMPARE(fingerprint(), before);
    // No file or folder named --json may appear in the working directory.
    QVERIFY(!QFileInfo::exists(QStringLiteral("--json")));
}

void TestVelctl::operatorDoesOnlyWhatItsWindowsAllow_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("codes");      // granted functions
    QTest::addColumn<QStringList>("areas");      // "A", "B": the estate's areas; empty: every area
    QTest::addColumn<QString>("refusal");        // empty: done
    // Each command works in area A; the code is that of the window doing the same work.
    const struct {
        const char *command;
        const char *code;
    } commands[] = {{"bill", "303"},   {"pay", "304"},    {"cancel", "402"}, {"reconcile", "402"},
                    {"backup", "104"}, {"restore", "104"}, {"export", "403"}};
    const QString outside = WriteRefusals::areaOutOfScope();
    for (const auto &c : commands) {
        const QString code = QString::fromLatin1(c.code);
        // The "not granted" row gives every code except the command's own, so only that one
        // missing code causes the refusal.
        QStringList others{"303", "304", "402", "104", "403"};
        others.removeAll(code);
        QTest::addRow("%s granted", c.command) << c.command << QStringList{code} << QStringList() << QString();
        QTest::addRow("%s not granted", c.command) << c.command << others << QStringList()
                                                   << PermissionCatalog::notPermittedMessage(code);
        QTest::addRow("%s of its area", c.command) << c.command << QStringList{code} << QStringList{"A"} << QString();
    }
    // The area's own work is refused to an operator of the other area.
    for (const char *command : {"bill", "pay", "cancel"})
        QTest::addRow("%s outside its areas", command) << command << QStringList{"303", "304", "402"}
                                                       << QStringList{"B"} << outside;
    // The command name "restore-wrong-code" takes the restore branch below with the access code
    // 123456.
    QTest::newRow("restore with a wrong access code") << "restore-wrong-code" << QStringList{"104"} << QStringList()
                                                      << RestoreAccess::refusal();
}

void TestVelctl::operatorDoesOnlyWhatItsWindowsAllow()
{
    QFETCH(QString, command);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, areas);
    QFETCH(QString, refusal);
    const QString a = m_estate.areas.at(0);
    const QString b = m_estate.areas.at(1);
    areas.replaceInStrings(QStringLiteral("A"), a);
    areas.replaceInStrings(QStringLiteral("B"), b);
    // An empty area list becomes nullopt, which the data column marks as every area.
    m_fixture->addOperator(QStringLiteral("clerk"), QStringLiteral("pw-clerk"), codes,
                           areas.isEmpty() ? std::nullopt : std::optional<QStringList>(areas));
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("made"));
    QStringList arguments;
    if (command == QLatin1String("bill")) {
        arguments = {"bill", "--area", a, "--item", m_estate.feeItems.last().name, "--date", "2026-11-25"};
    } else if (command == QLatin1String("pay")) {
        arguments = {"pay", "--house", QString::number(unpaidHouseOf(a)), "--all"};
    } else if (command == QLatin1String("cancel")) {
        QSqlQuery q(m_fixture->db());
        // Finds the lowest receipt code in area A; the test needs at least one.
        q.prepare(QStringLiteral("select min(F_code) from T_wyFKrec where F_XQname = :area"));
        q.bindValue(QStringLiteral(":area"), a);
        QVERIFY(q.exec() && q.next() && !q.value(0).toString().isEmpty());
        arguments = {"cancel", q.value(0).toString()};
        q.finish();
    } else if (command == QLatin1String("reconcile")) {
        arguments = {"reconcile"};
    } else if (command == QLatin1String("backup")) {
        arguments = {"backup", "--to", file};
    } else if (command == QLatin1String("export")) {
        arguments = {"export", "TfrmWYQKbillTJ", "--out", file + QStringLiteral(".xlsx")};
    } else {
        // A backup, then a payment that a restore would undo.
        const VelctlFixture::Run backup = m_fixture->velctl({"backup", "--to", out.path(), "--json"});
        QVERIFY2(backup.exitCode == 0, qPrintable(backup.err));
        const QString backupFile =
            QJsonDocument::fromJson(backup.out.toUtf8()).object().value(QStringLiteral("file")).toString();
        QCOMPARE(m_fixture->velctl({"pay", "--house", QString::number(unpaidHouseOf(a)), "--all"}).exitCode, 0);
        const QString code = command == QLatin1String("restore") ? QStringLiteral("528463") : QStringLiteral("123456");
        arguments = {"restore", backupFile, "--end-sessions", "--accept-data-loss", "--access-code", code};
    }
    // This fingerprint comes after the setup runs, so only the clerk's run is measured.
    const QString before = fingerprint();
    const bool restoring = command.startsWith(QLatin1String("restore"));
    if (restoring)
        m_fixture->disconnect();   // another client would keep an SQLite restore waiting
    const VelctlFixture::Run run = m_fixture->velctlAs(QStringLiteral("clerk"), QStringLiteral("pw-clerk"), arguments);
    if (restoring)
        QVERIFY(m_fixture->reconnect());
    if (refusal.isEmpty()) {
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        // A granted backup or export must leave something in out.
        if (command == QLatin1String("backup") || command == QLatin1String("export"))
            QVERIFY(!QDir(out.path()).isEmpty());
        return;
    }
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(run.err.contains(refusal), qPrintable(run.err));
    QCOMPARE(fingerprint(), before);
    // After a refusal, out may hold only the backup made during setup for the restore rows and
    // must be empty otherwise, so a refused backup or export writes no file.
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), restoring ? 1 : 0);
}

void TestVelctl::loginRefusedAndLogged_data()
{
    // login holds the arguments after reconcile; input is fed to standard input; fileMode 0 means
    // that no password file is written.
    QTest::addColumn<QStringList>("login");   // FILE: a password file holding the clerk's password
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("fileMode");       // of FILE
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    QTest::addColumn<int>("logRows");        // "登录失败！" rows written
    const QStringList clerk{"--operator", "clerk"};
    const QStringList stdinLogin = clerk + QStringList{"--password-stdin"};
    const QStringList fileLogin = clerk + QStringList{"--password-file", "FILE"};
    // Failed logins exit 4. A wrong or empty password and an unknown operator each add one
    // failed-login log row; a missing operator or a missing password line adds none.
    QTest::newRow("right password") << stdinLogin << QByteArray("pw-clerk\n") << 0 << 0 << QString() << 0;
    QTest::newRow("wrong password") << stdinLogin << QByteArray("pw-clerc\n") << 0 << 4
                                    << QStringLiteral("用户名或密码不正确") << 1;
    QTest::newRow("empty password") << stdinLogin << QByteArray("\n") << 0 << 4 << QStringLiteral("用户名或密码不正确") << 1;
    QTest::newRow("unknown operator") << QStringList{"--operator", "nobody", "--password-stdin"} << QByteArray("x\n") << 0
                                      << 4 << QStringLiteral("此操作员并不存在") << 1;
    QTest::newRow("no operator") << QStringList() << QByteArray() << 0 << 4 << QStringLiteral("no operator is logged in")
                                 << 0;
    QTest::newRow("no password line") << stdinLogin << QByteArray() << 0 << 4 << QStringLiteral("no password line") << 0;
    QTest::newRow("no password source") << clerk << QByteArray() << 0 << 2 << QStringLiteral("one place") << 0;
    // Mode 0600 is accepted. Read access for the group or for others is refused with a chmod 600
    // message and no log row.
    QTest::newRow("password file of the owner") << fileLogin << QByteArray() << 0600 << 0 << QString() << 0;
    QTest::newRow("password file the group reads") << fileLogin << QByteArray() << 0640 << 4
                                                   << QStringLiteral("chmod 600") << 0;
    QTest::newRow("password file anyone reads") << fileLogin << QByteArray() << 0604 << 4 << QStringLiteral("chmod 600")
                                                << 0;
    QTest::newRow("no password file") << fileLogin << QByteArray() << 0 << 4 << QStringLiteral("is not there") << 0;
}

void TestVelctl::loginRefusedAndLogged()
{
    QFETCH(QStringList, login);
    QFETCH(QByteArray, input);
    QFETCH(int, fileMode);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QFETCH(int, logRows);
    // The clerk holds only code 402, which the operator test pairs with reconcile.
    m_fixture->addOperator(QStringLiteral("clerk"), QStringLiteral("pw-clerk"), {QStringLiteral("402")});
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("velctl.pw"));
    if (fileMode) {
        QFile pw(file);
        QVERIFY(pw.open(QIODevice::WriteOnly));
        pw.write("pw-clerk\n");
        pw.close();
        // The file is always readable and writable by its owner; the 040 bit of fileMode adds
        // group read and the 04 bit adds read for others.
        QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (fileMode & 040)
            permissions |= QFileDevice::ReadGroup;
        if (fileMode & 04)
            permissions |= QFileDevice::ReadOther;
        QVERIFY(QFile::setPermissions(file, permissions));
    }
    login.replaceInStrings(QStringLiteral("FILE"), file);
    const QString failedLogins = QStringLiteral("select count(*) from LogRec where F_OperType = :failed");
    const QVariantMap failed{{QStringLiteral(":failed"), QStringLiteral("登录失败！")}};
    const double logged = scalar(failedLogins, failed);
    // run passes the login arguments exactly as given, with input on standard input.
    const VelctlFixture::Run run = m_fixture->run(QStringList{QStringLiteral("reconcile")} + login, input);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    // The failed-login rows must grow by exactly logRows.
    QCOMPARE(scalar(failedLogins, failed), logged + logRows);
}

void TestVelctl::writesTheOperatorsName()
{
    // Codes 304 and 402 are the ones the operator test pairs with pay and cancel.
    m_fixture->addOperator(QStringLiteral("cashier"), QStringLiteral("pw"), {QStringLiteral("304"), QStringLiteral("402")});
    const int house = unpaidHouseOf(m_estate.areas.first());
    const VelctlFixture::Run paid = m_fixture->velctlAs(
        QStringLiteral("cashier"), QStringLiteral("pw"),
        {QStringLiteral("pay"), QStringLiteral("--house"), QString::number(house), QStringLiteral("--all"), QStringLiteral("--json")});
    QVERIFY2(paid.exitCode == 0, qPrintable(paid.err));
    const QString receipt = QJsonDocument::fromJson(paid.out.toUtf8()).object().value(QStringLiteral("receipt")).toString();
    const VelctlFixture::Run cancelled =
        m_fixture->velctlAs(QStringLiteral("cashier"), QStringLiteral("pw"), {QStringLiteral("cancel"), receipt});
    QVERIFY2(cancelled.exitCode == 0, qPrintable(cancelled.err));
    // The receipt is gone with its cancellation; the money trail keeps both lines.
    QSqlQuery q(m_fixture->db());
    // The money-trail lines for the receipt, in insertion order: the payment line and then the
    // cancellation line, each naming the operator.
    q.prepare(QStringLiteral("select F_kind, F_OperName from T_moneyTrail where F_receipt = :r order by F_ID"));
    q.bindValue(QStringLiteral(":r"), receipt);
    QVERIFY(q.exec());
    QStringList lines;
    while (q.next())
        lines << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
    QCOMPARE(lines, (QStringList{QStringLiteral("收款 cashier"), QStringLiteral("作废 cashier")}));

    // A receipt stored while it lasts names its cashier too.
    const VelctlFixture::Run again = m_fixture->velctlAs(
        QStringLiteral("cashier"), QStringLiteral("pw"),
        {QStringLiteral("pay"), QStringLiteral("--house"), QString::number(house), QStringLiteral("--all"), QStringLiteral("--json")});
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    const QString kept = QJsonDocument::fromJson(again.out.toUtf8()).object().value(QStringLiteral("receipt")).toString();
    QSqlQuery stored(m_fixture->db());
    // A receipt that has not been cancelled keeps its row in T_wyFKrec, and that row names the
    // cashier.
    stored.prepare(QStringLiteral("select F_OperName from T_wyFKrec where F_code = :r"));
    stored.bindValue(QStringLiteral(":r"), kept);
    QVERIFY(stored.exec() && stored.next());
    QCOMPARE(stored.value(0).toString(), QStringLiteral("cashier"));
}

void TestVelctl::exportsOnlyTheOperatorsAreas()
{
    const QString area = m_estate.areas.at(1);
    // The clerk may export but only in the estate's second area.
    m_fixture->addOperator(QStringLiteral("clerk"), QStringLiteral("pw"), {QStringLiteral("403")}, QStringList{area});
    const double owing = scalar(QStringLiteral("select count(distinct F_mainID) from T_wyFYrec "
                                               "where COALESCE(F_JFflag,0) = 0 and F_XQname = :area"),
                                {{QStringLiteral(":area"), area}});
    const double everywhere =
        scalar(QStringLiteral("select count(distinct F_mainID) from T_wyFYrec where COALESCE(F_JFflag,0) = 0"));
    // The area must have houses that owe but fewer than the whole estate, so the row count shows
    // that the area filter was applied.
    QVERIFY(owing > 0 && owing < everywhere);
    QTemporaryDir out;
    const VelctlFixture::Run run =
        m_fixture->velctlAs(QStringLiteral("clerk"), QStringLiteral("pw"),
                            {QStringLiteral("export"), QStringLiteral("TfrmWYQKbillTJ"), QStringLiteral("--out"),
                             out.filePath(QStringLiteral("arrears.xlsx"))});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The export writes one row for each house that owes in that area only.
    QVERIFY2(run.out.contains(QStringLiteral(": %1 rows written").arg(int(owing))), qPrintable(run.out));

    // The client logs the operator in itself: a wrong password there writes nothing but the log row.
    const QString logRows = QStringLiteral("select count(*) from LogRec");
    const double logged = scalar(logRows);
    const QString refusedFile = out.filePath(QStringLiteral("refused.xlsx"));
    const VelctlFixture::Run refused = m_fixture->velctlAs(
        QStringLiteral("clerk"), QStringLiteral("wrong"),
        {QStringLiteral("export"), QStringLiteral("TfrmWYQKbillTJ"), QStringLiteral("--out"), refusedFile});
    // A wrong password gives exit 4, writes no file and adds exactly one log row.
    QCOMPARE(refused.exitCode, 4);
    QVERIFY2(refused.err.contains(QStringLiteral("用户名或密码不正确")), qPrintable(refused.err));
    QVERIFY(!QFileInfo::exists(refusedFile));
    QCOMPARE(scalar(logRows), logged + 1);
}

VEL_DB_TEST_MAIN(TestVelctl)
#include "tst_velctl.moc"
