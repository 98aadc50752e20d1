// The client started on a database of an earlier version, as an office meets
// it after an update: it asks, backs the database up, upgrades it and goes on
// to take a payment at the cash desk; declined, it changes nothing; a
// database of another program gets the setup question instead of a login.

#include "../collection/cashdeskfixture.h"
#include "../estate/estatesession.h"
#include "dbtestmain.h"
#include "scriptedmessages.h"
#include "velctlfixture.h"

#include "app/rules/databaseupgrade.h"
#include "app/rules/startup.h"
#include "collection/rules/reconciliation.h"
#include "db/databaseadmin.h"
#include "db/schemaversion.h"

#include <QDir>
#include <QSqlQuery>

using namespace cashdesk;

namespace {

int count(const QString &sql)
{
    QSqlQuery q;
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

QStringList backups(const VelctlFixture &fixture)
{
    return QDir(fixture.backupFolder()).entryList({QStringLiteral("*.back")});
}

}  // namespace

class TestStartupUpgrade : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void asksBacksUpUpgradesAndTakesAPayment();
    void declinedUpgradeChangesNothing();
    void databaseOfAnotherProgramOffersSetup();
};

void TestStartupUpgrade::cleanup()
{
    QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
}

void TestStartupUpgrade::asksBacksUpUpgradesAndTakesAPayment()
{
    VelctlFixture old(1);
    QVERIFY(old.isValid());
    old.disconnect();

    ScriptedMessages messages(AnswerYes);
    Startup startup(old.configPath());
    QStringList work;
    startup.setLongWork([&work](const QString &text, const std::function<bool()> &run) {
        work << text;
        return run();
    });
    QVERIFY2(startup.connectDatabase(), qPrintable(startup.lastError()));
    QCOMPARE(messages.texts().value(0), QStringLiteral("数据库版本较旧（1），需要升级到%1。升级前将自动备份，是否继续？")
                                            .arg(db::SchemaVersion::kCurrent));
    QVERIFY2(messages.texts().value(1).startsWith(QStringLiteral("数据库已升级到版本%1").arg(db::SchemaVersion::kCurrent)),
             qPrintable(messages.texts().join(QLatin1Char('\n'))));
    QCOMPARE(work, QStringList{DatabaseUpgrade::kUpgrading});
    QCOMPARE(backups(old).size(), 1);
    QCOMPARE(db::SchemaVersion::inspect(QSqlDatabase::database()).kind, db::SchemaState::Kind::Current);

    // The cashier takes the third house's two bills.
    TdmData data;
    EstateSession session;
    Desk desk(QDate(2026, 3, 1));
    desk.findArea(QStringLiteral("阳光小区"));
    desk.chooseHousehold(QStringLiteral("103"));
    GridView *fees = desk.window.feeGrid();
    QCOMPARE(fees->rowCount(), 2);
    for (int row = 0; row < fees->rowCount(); ++row)
        QVERIFY(fees->model()->setData(fees->model()->index(row, fees->columnOfField(QStringLiteral("F_JFflag"))),
                                       Qt::Checked, Qt::CheckStateRole));
    desk.amount("ceSKprice")->setValue(200);
    messages.clear();
    messages.answerNext(AnswerYes);   // take the payment
    messages.answerNext(AnswerNo);    // print no receipt
    desk.button("btnPay")->click();
    QCOMPARE(count(QStringLiteral("select count(*) from T_wyFKrec where F_mainID = 3")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from T_wyFYrec where F_mainID = 3 and F_JFflag = 1")), 2);
    bool ok = false;
    const QStringList problems = collection::Reconciliation(QSqlDatabase::database()).problems(&ok);
    QVERIFY(ok);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestStartupUpgrade::declinedUpgradeChangesNothing()
{
    VelctlFixture old(2);
    QVERIFY(old.isValid());
    old.disconnect();

    ScriptedMessages messages(AnswerNo);
    Startup startup(old.configPath());
    QVERIFY(!startup.connectDatabase());
    QCOMPARE(messages.count(), 1);
    QVERIFY(backups(old).isEmpty());
    QVERIFY(old.reconnect());
    QCOMPARE(db::SchemaVersion::inspect(old.db()).version, 2);
}

void TestStartupUpgrade::databaseOfAnotherProgramOffersSetup()
{
    VelctlFixture other;
    QVERIFY(other.isValid());
    // Nothing of ours is left in it: an empty database, or another program's.
    QSqlQuery q(other.db());
    for (const QString &table : other.db().tables(QSql::Tables))
        QVERIFY(table.startsWith(QLatin1String("sqlite_")) || q.exec(QStringLiteral("DROP TABLE ") + table));
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE accounts (id integer, name text)")));
    other.disconnect();

    ScriptedMessages messages(AnswerNo);
    QStringList started;
    Startup startup(other.configPath());
    startup.setStartProgram([&started](const QString &program, const QStringList &) {
        started << program;
        return true;
    });
    QVERIFY(!startup.connectDatabase());
    QCOMPARE(messages.texts(), QStringList{Startup::kOfferSetup});
    QVERIFY(started.isEmpty());
    QVERIFY(startup.lastError().contains(QStringLiteral("none of the system's tables")));
}

VEL_DB_TEST_MAIN(TestStartupUpgrade)
#include "tst_startupupgrade.moc"
