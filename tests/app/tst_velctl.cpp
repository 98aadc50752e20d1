#include "dbtestmain.h"
#include "maintenance/rules/estategenerator.h"
#include "velctlfixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

// velctl as a script runs it, a separate process on the database of a
// Config.ini: the monthly billing, a payment and its cancellation, and a
// plain message with a non-zero exit for whatever is typed wrong.
class TestVelctl : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void demoEstateReconcilesAndIsNeverMergedIntoData();
    void billsAnAreaOnceAMonthUnlessAskedAgain();
    void paysAndCancelsLeavingTheMoneyReconciled();
    void exportsAWindowsListAsSpreadsheetOrReport();
    void backsUpIntoAFolder();
    void restoresABackupAndRefusesAnythingElse();
    void refusesBadInputWithAMessage_data();
    void refusesBadInputWithAMessage();

private:
    double scalar(const QString &sql, const QVariantMap &binds = {}) const;
    std::unique_ptr<VelctlFixture> m_fixture;
    maintenance::GeneratedEstate m_estate;
};

void TestVelctl::init()
{
    m_fixture = std::make_unique<VelctlFixture>();
    QVERIFY(m_fixture->isValid());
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

void TestVelctl::demoEstateReconcilesAndIsNeverMergedIntoData()
{
    // init generated an estate already: a demonstration would mix with it.
    const double houses = scalar(QStringLiteral("select count(*) from T_FCinfo"));
    const QStringList demo{QStringLiteral("demo"), QStringLiteral("--houses"), QStringLiteral("30"),
                           QStringLiteral("--months"), QStringLiteral("3")};
    const VelctlFixture::Run refused = m_fixture->velctl(demo);
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("--force")), qPrintable(refused.err));
    QCOMPARE(scalar(QStringLiteral("select count(*) from T_FCinfo")), houses);

    const VelctlFixture::Run made = m_fixture->velctl(demo + QStringList{QStringLiteral("--force"), QStringLiteral("--json")});
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
    QCOMPARE(scalar(QStringLiteral("select count(*) from T_FCinfo")), 30.0);
    QCOMPARE(scalar(QStringLiteral("select count(distinct F_SFdate) from T_wyFYrec")), 3.0);
    for (const char *table : {"T_carPos", "T_publicSet", "T_BJinfo", "T_XLinfo", "T_YSKrec", "T_wyFKrec", "T_GTinfo",
                              "T_GTdetail", "T_wyGTrec", "t_ZHBX", "t_ZHBXdetail", "T_PJinfo", "T_pjJHrec"})
        QVERIFY2(scalar(QStringLiteral("select count(*) from ") + QLatin1String(table)) > 0, table);
    QVERIFY(scalar(QStringLiteral("select count(*) from T_wyFYrec where COALESCE(F_JFflag,0) = 0")) > 0);
    const VelctlFixture::Run reconciled = m_fixture->velctl({QStringLiteral("reconcile")});
    QVERIFY2(reconciled.exitCode == 0, qPrintable(reconciled.out + reconciled.err));

    const VelctlFixture::Run bad = m_fixture->velctl({QStringLiteral("demo"), QStringLiteral("--houses"), QStringLiteral("many")});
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
    const VelctlFixture::Run again = m_fixture->velctl(bill.mid(0, 7) << QStringLiteral("--again"));
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    QVERIFY2(again.out.startsWith(QStringLiteral("billed ")), qPrintable(again.out));
    QCOMPARE(scalar(countSql, binds), before + 2 * houses);
}

void TestVelctl::paysAndCancelsLeavingTheMoneyReconciled()
{
    const int house = int(scalar(QStringLiteral("select min(F_mainID) from T_wyFYrec where COALESCE(F_JFflag,0) = 0")));
    QVERIFY(house > 0);
    const QVariantMap binds{{QStringLiteral(":h"), house}};
    const QString unpaidSql =
        QStringLiteral("select count(*) from T_wyFYrec where F_mainID = :h and COALESCE(F_JFflag,0) = 0");
    const double unpaid = scalar(unpaidSql, binds);
    const double owed = scalar(QStringLiteral("select sum(F_totalPrice) from T_wyFYrec where F_mainID = :h "
                                              "and COALESCE(F_JFflag,0) = 0"),
                               binds);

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
    QCOMPARE(scalar(QStringLiteral("select F_SKprice from T_wyFKrec where F_code = :r"), {{QStringLiteral(":r"), receipt}}),
             std::round((owed - 0.5) * 100) / 100);

    const VelctlFixture::Run clean = m_fixture->velctl({QStringLiteral("reconcile")});
    QVERIFY2(clean.exitCode == 0 && clean.out.contains(QStringLiteral("0 problems")), qPrintable(clean.out + clean.err));

    const VelctlFixture::Run cancelled = m_fixture->velctl({QStringLiteral("cancel"), receipt});
    QVERIFY2(cancelled.exitCode == 0, qPrintable(cancelled.err));
    QCOMPARE(scalar(unpaidSql, binds), unpaid);
    const VelctlFixture::Run reconciled = m_fixture->velctl({QStringLiteral("reconcile"), QStringLiteral("--json")});
    QCOMPARE(reconciled.exitCode, 0);
    QCOMPARE(QJsonDocument::fromJson(reconciled.out.toUtf8()).object().value(QStringLiteral("count")).toInt(), 0);
}

void TestVelctl::exportsAWindowsListAsSpreadsheetOrReport()
{
    QTemporaryDir out;
    const double owing = scalar(QStringLiteral("select count(distinct F_mainID) from T_wyFYrec where COALESCE(F_JFflag,0) = 0"));
    for (const QString &file : {QStringLiteral("arrears.xlsx"), QStringLiteral("arrears.pdf")}) {
        const QString path = out.filePath(file);
        const VelctlFixture::Run run =
            m_fixture->velctl({QStringLiteral("export"), QStringLiteral("TfrmWYQKbillTJ"), QStringLiteral("--out"), path});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The arrears list has a row for every household that owes.
        QVERIFY2(run.out.contains(QStringLiteral(": %1 rows written").arg(int(owing))), qPrintable(run.out));
        QVERIFY(QFileInfo(path).size() > 1000);
    }
    const VelctlFixture::Run unknown = m_fixture->velctl(
        {QStringLiteral("export"), QStringLiteral("TfrmNoSuchWindow"), QStringLiteral("--out"), out.filePath(QStringLiteral("x.xlsx"))});
    QCOMPARE(unknown.exitCode, 2);
    QVERIFY2(unknown.err.contains(QStringLiteral("no window named TfrmNoSuchWindow")), qPrintable(unknown.err));
    QVERIFY(!QFileInfo::exists(out.filePath(QStringLiteral("x.xlsx"))));
    const VelctlFixture::Run badFile = m_fixture->velctl(
        {QStringLiteral("export"), QStringLiteral("TfrmWYQKbillTJ"), QStringLiteral("--out"), out.filePath(QStringLiteral("x.doc"))});
    QCOMPARE(badFile.exitCode, 2);
}

void TestVelctl::backsUpIntoAFolder()
{
    QTemporaryDir out;
    const QString folder = out.filePath(QStringLiteral("nightly"));
    const VelctlFixture::Run run =
        m_fixture->velctl({QStringLiteral("backup"), QStringLiteral("--to"), folder, QStringLiteral("--json")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString file = QJsonDocument::fromJson(run.out.toUtf8()).object().value(QStringLiteral("file")).toString();
    QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(folder).absoluteFilePath());
    QFile copy(file);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    const QByteArray head = copy.read(16);
    QVERIFY2(head.startsWith("SQLite format 3") || head.startsWith("PGDMP"), head.constData());

    const VelctlFixture::Run nowhere =
        m_fixture->velctl({QStringLiteral("backup"), QStringLiteral("--to"), QStringLiteral("/proc/no/such/folder")});
    QCOMPARE(nowhere.exitCode, 2);
}

void TestVelctl::restoresABackupAndRefusesAnythingElse()
{
    QTemporaryDir out;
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
    const VelctlFixture::Run refused = m_fixture->velctl({QStringLiteral("restore"), junk});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY(!refused.err.trimmed().isEmpty());
    QVERIFY(scalar(unpaidSql) < unpaid);

    // The backup brings the payment's records back unpaid.
    m_fixture->disconnect();
    const VelctlFixture::Run restored =
        m_fixture->velctl({QStringLiteral("restore"), file, QStringLiteral("--end-sessions")});
    QVERIFY2(restored.exitCode == 0, qPrintable(restored.err));
    QVERIFY(m_fixture->reconnect());
    QCOMPARE(scalar(unpaidSql), unpaid);
    QCOMPARE(m_fixture->velctl({QStringLiteral("reconcile")}).exitCode, 0);
}

void TestVelctl::refusesBadInputWithAMessage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    const QString date = QStringLiteral("2026-11-25");
    QTest::newRow("unknown area") << QStringList{"bill", "--area", "无此小区", "--item", "ITEM", "--date", date} << 2
                                  << "no area named";
    QTest::newRow("unknown fee item") << QStringList{"bill", "--area", "AREA", "--item", "无此费用", "--date", date} << 2
                                      << "no fee item named";
    QTest::newRow("an area with a quote") << QStringList{"bill", "--area", "x' or '1'='1", "--item", "ITEM", "--date", date}
                                          << 2 << "no area named";
    QTest::newRow("date not a date") << QStringList{"bill", "--area", "AREA", "--item", "ITEM", "--date", "25.11.2026"}
                                     << 2 << "yyyy-MM-dd";
    QTest::newRow("deadline before date")
        << QStringList{"bill", "--area", "AREA", "--item", "ITEM", "--date", date, "--deadline", "2026-11-01"} << 2
        << "deadline";
    QTest::newRow("house that does not exist") << QStringList{"pay", "--house", "999999", "--all"} << 2
                                               << "no house with id 999999";
    QTest::newRow("house not a number") << QStringList{"pay", "--house", "abc", "--all"} << 2 << "usage";
    QTest::newRow("record of another house") << QStringList{"pay", "--house", "HOUSE", "--records", "999999"} << 2
                                             << "not an unpaid record";
    QTest::newRow("discount in letters") << QStringList{"pay", "--house", "HOUSE", "--all", "--discount", "ten"} << 2
                                         << "amount of money";
    QTest::newRow("receipt that does not exist") << QStringList{"cancel", "XX0000000000"} << 2 << "no receipt XX0000000000";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "usage";
}

void TestVelctl::refusesBadInputWithAMessage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    arguments.replaceInStrings(QStringLiteral("AREA"), m_estate.areas.first());
    arguments.replaceInStrings(QStringLiteral("ITEM"), m_estate.feeItems.first().name);
    arguments.replaceInStrings(QStringLiteral("HOUSE"),
                               QString::number(int(scalar(QStringLiteral("select min(F_ID) from T_FCinfo")))));
    const double records = scalar(QStringLiteral("select count(*) from T_wyFYrec"));
    const double receipts = scalar(QStringLiteral("select count(*) from T_wyFKrec"));
    const VelctlFixture::Run run = m_fixture->velctl(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    QCOMPARE(scalar(QStringLiteral("select count(*) from T_wyFYrec")), records);
    QCOMPARE(scalar(QStringLiteral("select count(*) from T_wyFKrec")), receipts);
}

VEL_DB_TEST_MAIN(TestVelctl)
#include "tst_velctl.moc"
