#include "db/connection.h"
#include "db/dialect.h"
#include "db/transactionguard.h"
#include "dbtestmain.h"
#include "estate/rules/houserules.h"
#include "estate/rules/parkingrules.h"
#include "estatefixture.h"

#include <QDeadlineTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <functional>
#include <memory>

using estate::HouseMode;
using estate::HouseRules;
using estate::ParkingRules;
using estate::ParkingSale;
using namespace estatefixture;

// Two clients sell the same house, or the same parking space, at the same
// moment, each on its own connection and thread. The sale reads the stored
// status with the row locked inside its transaction, so the later client sees
// the first one's sale and is refused. Without the lock both read "unsold",
// both write, and the second buyer silently replaces the first.
class TestSaleRace : public QObject {
    Q_OBJECT
private slots:
    void racingSalesSellOnce_data();
    void racingSalesSellOnce();
    void saleWaitsForAnotherClientsOpenSale_data();
    void saleWaitsForAnotherClientsOpenSale();
};

namespace {

// What is sold: a house or a parking space, with the rules' refusal of a
// second sale and a plain column that tells whose sale was stored.
struct Goods {
    QString table;
    QString buyerColumn;
    QString statusColumn;
    QString soldStatus;
    QString refusal;
};

Goods goods(const QString &kind)
{
    if (kind == QLatin1String("house"))
        return {QStringLiteral("T_FCinfo"), QStringLiteral("F_FZname"), QStringLiteral("F_curStatus"),
                QStringLiteral("已销售"), QStringLiteral("此房间已经销售！")};
    return {QStringLiteral("T_carPos"), QStringLiteral("F_CarCode"), QStringLiteral("F_CQstatus"),
            QStringLiteral("出售"), QStringLiteral("此车位已经销售或租赁！")};
}

// An unsold house or a free space, as the list shows it when the sale opens.
int addGoods(const QString &kind)
{
    if (kind == QLatin1String("house")) {
        addArea(QStringLiteral("阳光小区"));
        return addHouse(QStringLiteral("阳光小区"), QStringLiteral("1"), QStringLiteral("101"),
                        QStringLiteral("未销售"));
    }
    return ParkingRules(QSqlDatabase::database(), AreaScope())
        .create(QStringLiteral("P-001"), QString(), 0, 0, QString())
        .id;
}

// One client's sale through the rules, on its own connection.
RuleOutcome sell(const QString &kind, QSqlDatabase db, int id, const QString &buyer)
{
    if (kind == QLatin1String("house")) {
        const QVariantMap v{{QStringLiteral("F_XQname"), QStringLiteral("阳光小区")},
                            {QStringLiteral("F_LDcode"), QStringLiteral("1")},
                            {QStringLiteral("F_code"), QStringLiteral("101")},
                            {QStringLiteral("F_curStatus"), QStringLiteral("已销售")},
                            {QStringLiteral("F_FZname"), buyer},
                            {QStringLiteral("F_HTdate"), QDate(2024, 3, 1)}};
        return HouseRules(db, AreaScope()).save(HouseMode::Sale, v, id);
    }
    ParkingSale sale;
    sale.status = QStringLiteral("出售");
    sale.carCode = buyer;
    sale.fromDate = sale.toDate = QDate(2024, 3, 1);
    return ParkingRules(db, AreaScope()).saveSale(id, sale, QString());
}

struct Client {
    QString buyer;
    QString openError;
    RuleOutcome outcome;
};

// Runs one client's sale on a thread of its own, with its own connection.
std::unique_ptr<QThread> startClient(const db::DbSettings &settings, const QString &kind, int id, Client &client)
{
    std::unique_ptr<QThread> thread(QThread::create([settings, kind, id, &client] {
        const QString connection = QStringLiteral("client ") + client.buyer;
        {
            if (!db::openConnection(settings, connection, &client.openError))
                return;
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            client.outcome = sell(kind, db, id, client.buyer);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }));
    thread->start();
    return thread;
}

// PostgreSQL: how many other sessions of this database wait for a lock.
int waitingSessions()
{
    QSqlQuery q;
    if (!q.exec(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                               "and wait_event_type = 'Lock' and pid <> pg_backend_pid()"))
        || !q.next())
        return -1;
    return q.value(0).toInt();
}

bool waitForWaitingSessions(int n)
{
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (waitingSessions() >= n)
            return true;
        QThread::msleep(20);
    }
    return false;
}

QString stored(const Goods &g, int id, const QString &column)
{
    return value(g.table, id, column).toString();
}

}  // namespace

void TestSaleRace::racingSalesSellOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("house") << QStringLiteral("house");
    QTest::newRow("parking space") << QStringLiteral("space");
}

void TestSaleRace::racingSalesSellOnce()
{
    QFETCH(QString, kind);
    const Goods g = goods(kind);
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    const int id = addGoods(kind);
    QVERIFY(id > 0);

    const bool postgres = TestDatabase::engine() == db::Engine::Postgres;
    if (postgres) {
        // A gate in front of every write of the table, closed by this
        // connection: a client that has passed its checks stops there. Only
        // when both clients are stopped (at the gate, or at the lock that
        // keeps the second one out) is the gate opened, so without the lock
        // both have read the status before either wrote.
        QSqlQuery q;
        QVERIFY2(q.exec(QStringLiteral("create function vel_test_gate() returns trigger language plpgsql as "
                                       "$$ begin perform pg_advisory_xact_lock_shared(77, 77); return new; end $$")),
                 qPrintable(q.lastError().text()));
        QVERIFY2(q.exec(QStringLiteral("create trigger vel_test_gate before update on %1 for each row "
                                       "execute function vel_test_gate()")
                            .arg(g.table)),
                 qPrintable(q.lastError().text()));
        QVERIFY(q.exec(QStringLiteral("select pg_advisory_lock(77, 77)")));
    }
    // SQLite cannot stop a client between its check and its write: the two
    // clients simply start together, and its write lock, taken when the
    // transaction begins, is shown by saleWaitsForAnotherClientsOpenSale.

    Client first{QStringLiteral("first"), {}, {}};
    Client second{QStringLiteral("second"), {}, {}};
    const std::unique_ptr<QThread> one = startClient(tdb.settings(), kind, id, first);
    const std::unique_ptr<QThread> two = startClient(tdb.settings(), kind, id, second);
    if (postgres) {
        const bool bothStopped = waitForWaitingSessions(2);
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("select pg_advisory_unlock(77, 77)")));
        QVERIFY(one->wait(60000));
        QVERIFY(two->wait(60000));
        QVERIFY2(bothStopped, "the two clients never both waited");
    } else {
        QVERIFY(one->wait(60000));
        QVERIFY(two->wait(60000));
    }
    QVERIFY2(first.openError.isEmpty(), qPrintable(first.openError));
    QVERIFY2(second.openError.isEmpty(), qPrintable(second.openError));

    QVERIFY2(first.outcome.isDone() != second.outcome.isDone(),
             qPrintable(QStringLiteral("first: %1 / second: %2").arg(first.outcome.message, second.outcome.message)));
    const Client &winner = first.outcome.isDone() ? first : second;
    const Client &loser = first.outcome.isDone() ? second : first;
    QCOMPARE(loser.outcome.status, RuleOutcome::Refused);
    QCOMPARE(loser.outcome.message, g.refusal);
    QCOMPARE(stored(g, id, g.buyerColumn), winner.buyer);
    QCOMPARE(stored(g, id, g.statusColumn), g.soldStatus);
}

void TestSaleRace::saleWaitsForAnotherClientsOpenSale_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("house") << QStringLiteral("house");
    QTest::newRow("parking space") << QStringLiteral("space");
}

void TestSaleRace::saleWaitsForAnotherClientsOpenSale()
{
    QFETCH(QString, kind);
    const Goods g = goods(kind);
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    const int id = addGoods(kind);
    QVERIFY(id > 0);

    // Another client is in the middle of its sale: its transaction, begun the
    // way every sale begins, has written the sale and is not committed yet.
    QSqlDatabase other = tdb.openAnotherConnection(QStringLiteral("other client"));
    QVERIFY(other.isOpen());
    Client client{QStringLiteral("client"), {}, {}};
    db::TransactionGuard tx(other, g.table);
    QVERIFY2(tx.isActive(), qPrintable(tx.errorText()));
    QSqlQuery q(other);
    q.prepare(QStringLiteral("update %1 set %2 = :status, %3 = 'other' where F_ID = :id")
                  .arg(g.table, g.statusColumn, g.buyerColumn));
    q.bindValue(QStringLiteral(":status"), g.soldStatus);
    q.bindValue(QStringLiteral(":id"), id);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));

    const std::unique_ptr<QThread> thread = startClient(tdb.settings(), kind, id, client);
    bool waited = true;
    if (TestDatabase::engine() == db::Engine::Postgres)
        waited = waitForWaitingSessions(1);
    else
        QThread::msleep(500);   // SQLite shows no waiting client; give it time to try.
    const bool committed = tx.commit();
    QVERIFY(thread->wait(60000));
    QVERIFY(committed);
    QVERIFY2(waited, "the client's sale never waited");
    QVERIFY2(client.openError.isEmpty(), qPrintable(client.openError));
    QCOMPARE(client.outcome.status, RuleOutcome::Refused);
    QCOMPARE(client.outcome.message, g.refusal);
    QCOMPARE(stored(g, id, g.buyerColumn), QStringLiteral("other"));
}

VEL_DB_TEST_MAIN(TestSaleRace)
#include "tst_salerace.moc"
