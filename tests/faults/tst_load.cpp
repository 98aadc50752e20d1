#include "app/rules/pendingbatch.h"
#include "collection/rules/payment.h"
#include "collection/rules/reconciliation.h"
#include "db/connection.h"
#include "dbtestmain.h"
#include "fees/rules/payablefees.h"
#include "maintenance/rules/demoestate.h"
#include "repairs/rules/stockreconciliation.h"
#include "testdatabase.h"

#include <QMap>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <thread>

// Eight workstations, each a process with its own connection, work on the
// demonstration estate at once for a while (VELMORA_LOAD_SECONDS, two
// minutes unless set): they browse the lists, bill areas, take and cancel
// payments, change the dates of an area's fees, receive parts, save repairs
// and run statistics (VELMORA_LOAD_HOUSES houses, 1200 unless set).
// Afterwards no workstation met an error (a deadlock the server broke is
// one), and the money and the stock agree with their history. PostgreSQL
// only: SQLite serves one office's few desks and lets one writer in at a time.
class TestLoad : public QObject {
    Q_OBJECT

public:
    TestLoad()
    {
        // The load runs for minutes; Qt Test's watchdog must not end it.
        if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
            qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number((seconds() + 600) * 1000));
    }

private slots:
    void initTestCase();
    void eightWorkstationsOnTheDemoEstate();
    void feeRecordsAreLockedInIdOrder_data();
    void feeRecordsAreLockedInIdOrder();
    void cleanup();

private:
    static int seconds() { return qEnvironmentVariableIsSet("VELMORA_LOAD_SECONDS") ? qEnvironmentVariableIntValue("VELMORA_LOAD_SECONDS") : 120; }
    QProcess *start(int seed);
    int deadlocks() const;

    std::unique_ptr<TestDatabase> m_db;
    QList<QProcess *> m_processes;
};

void TestLoad::initTestCase()
{
    if (TestDatabase::engine() != db::Engine::Postgres)
        QSKIP("workstations writing at once are PostgreSQL's case: SQLite, the engine of a single office, lets one "
              "writer in at a time");
}

void TestLoad::cleanup()
{
    for (QProcess *p : std::as_const(m_processes)) {
        p->kill();
        p->waitForFinished(5000);
        delete p;
    }
    m_processes.clear();
    m_db.reset();
}

QProcess *TestLoad::start(int seed)
{
    const db::DbSettings &s = m_db->settings();
    const QStringList args{QStringLiteral("--seconds"), QString::number(seconds()), QStringLiteral("--seed"),
                           QString::number(seed), QStringLiteral("--engine"), QStringLiteral("postgres"),
                           QStringLiteral("--host"), s.host, QStringLiteral("--port"), QString::number(s.port),
                           QStringLiteral("--database"), s.database, QStringLiteral("--user"), s.user,
                           QStringLiteral("--password"), s.password};
    auto *p = new QProcess;
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/loadclient"), args);
    m_processes << p;
    return p;
}

// The deadlocks the server broke in this database so far.
int TestLoad::deadlocks() const
{
    QSqlQuery q(m_db->db());
    if (!q.exec(QStringLiteral("select deadlocks from pg_stat_database where datname = current_database()")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

void TestLoad::eightWorkstationsOnTheDemoEstate()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    maintenance::DemoRequest request;
    // Three areas of four hundred houses unless set (VELMORA_LOAD_HOUSES).
    request.houses = qEnvironmentVariableIsSet("VELMORA_LOAD_HOUSES") ? qEnvironmentVariableIntValue("VELMORA_LOAD_HOUSES")
                                                                      : 1200;
    request.months = 6;
    maintenance::DemoSummary made;
    QString error;
    QVERIFY2(maintenance::DemoEstate().create(m_db->db(), request, &made, &error), qPrintable(error));
    QCOMPARE(collection::Reconciliation(m_db->db()).problems(), QStringList());
    const int deadlocksBefore = deadlocks();

    QList<QProcess *> clients;
    for (int seed = 1; seed <= 8; ++seed)
        clients << start(seed);
    QMap<QString, QPair<int, int>> done;   // action: times, refused
    int payments = 0;
    QStringList errors;
    for (int n = 0; n < clients.size(); ++n) {
        QProcess *p = clients.at(n);
        QVERIFY2(p->waitForFinished((seconds() + 300) * 1000), "a workstation did not finish in time");
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        QStringList counts;
        for (const QString &line : QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList w = line.split(QLatin1Char(' '));
            if (w.value(0) == QLatin1String("DONE")) {
                done[w.value(1)].first += w.value(2).toInt();
                done[w.value(1)].second += w.value(3).toInt();
                counts << QStringLiteral("%1 %2").arg(w.value(1), w.value(2));
            } else if (w.value(0) == QLatin1String("PAYMENTS")) {
                payments += w.value(1).toInt();
            } else {
                errors << QStringLiteral("workstation %1: %2").arg(n + 1).arg(line);
            }
        }
        qInfo("workstation %d: %s", n + 1, qPrintable(counts.join(QStringLiteral(", "))));
    }
    int actions = 0;
    QStringList totals;
    for (auto it = done.cbegin(); it != done.cend(); ++it) {
        actions += it->first;
        totals << QStringLiteral("%1 %2 (%3 refused)").arg(it.key()).arg(it->first).arg(it->second);
    }
    // A deadlock the server broke shows as an error of the workstation it hit.
    qInfo("in %d s: %d actions, %d payments stored, %d deadlocks broken by the server; %s", seconds(), actions, payments,
          deadlocks() - deadlocksBefore, qPrintable(totals.join(QStringLiteral(", "))));

    for (const QString &e : std::as_const(errors))
        qWarning("%s", qPrintable(e));
    QCOMPARE(errors, QStringList());
    QVERIFY(payments > 0);
    QCOMPARE(collection::Reconciliation(m_db->db()).problems(), QStringList());
    QStringList stockProblems;
    QVERIFY2(repairs::StockReconciliation::check(m_db->db(), &stockProblems, &error), qPrintable(error));
    QCOMPARE(stockProblems, QStringList());
}

// A payment and a saved batch of payable fees lock the fee records they
// change in F_ID order, whatever order they were ticked or listed in: so
// neither can hold a later record while it waits for an earlier one that the
// other holds, the circle the server breaks as a deadlock. While another
// client holds the earlier record, the writer waits for it and has not
// touched the later one yet.
void TestLoad::feeRecordsAreLockedInIdOrder_data()
{
    QTest::addColumn<bool>("payment");
    QTest::newRow("payment ticked in the order later, earlier") << true;
    QTest::newRow("batch listed in the order later, earlier") << false;
}

void TestLoad::feeRecordsAreLockedInIdOrder()
{
    QFETCH(bool, payment);
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    QSqlQuery q(m_db->db());
    QVERIFY(q.exec(QStringLiteral("insert into T_FCinfo(F_code,F_XQname) values('101','阳光小区') returning F_ID")) && q.next());
    const int house = q.value(0).toInt();
    QList<int> records;
    for (int n = 0; n < 2; ++n) {
        q.prepare(QStringLiteral("insert into T_wyFYrec(F_mainID,F_XQname,F_SFname,F_totalPrice,F_SFdate) "
                                 "values(:h,'阳光小区','物业管理费',50,:deadline) returning F_ID"));
        q.bindValue(QStringLiteral(":h"), house);
        q.bindValue(QStringLiteral(":deadline"), QDate(2030, 2 - n, 1));   // the later record is due first
        QVERIFY(q.exec() && q.next());
        records << q.value(0).toInt();
    }
    const int earlier = records.first(), later = records.last();

    QSqlDatabase holder = m_db->openAnotherConnection(QStringLiteral("holder"));
    QVERIFY(holder.transaction());
    QSqlQuery hold(holder);
    hold.prepare(QStringLiteral("select F_ID from T_wyFYrec where F_ID = :id for update"));
    hold.bindValue(QStringLiteral(":id"), earlier);
    QVERIFY(hold.exec());

    const db::DbSettings settings = m_db->settings();
    RuleOutcome outcome = RuleOutcome::failed(QStringLiteral("the writer did not run"));
    std::thread writer([&] {
        const QString name = QStringLiteral("writer");
        {
            QString error;
            if (!db::openConnection(settings, name, &error))
                return;
            QSqlDatabase db = QSqlDatabase::database(name);
            if (payment) {
                collection::PaymentRequest r;
                r.household = house;
                r.area = QStringLiteral("阳光小区");
                r.feeIds = {later, earlier};
                r.listedCount = 2;
                r.listedTotal = r.selectedTotal = r.tendered = Money::fromCents(10000);
                r.method = QStringLiteral("现  金");
                r.paidOn = r.today = QDate::currentDate();
                r.operatorName = QStringLiteral("cashier");
                outcome = collection::Payments(db, AreaScope()).take(r).outcome;
            } else {
                QSqlQuery rows(db);
                rows.exec(QStringLiteral("select * from T_wyFYrec order by F_ID desc"));
                PendingBatch batch(fees::PayableFees::kTable);
                batch.load(rows);
                fees::PayableFees::installFieldRules(batch);
                fees::PayableFees::applyDates(batch, 0, {QDate(2030, 3, 1), QDate(2030, 3, 31), QDate(2030, 4, 1), true});
                outcome = fees::PayableFees::writeBatch(db, batch);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    });
    const auto joined = qScopeGuard([&] {
        holder.rollback();
        if (writer.joinable())
            writer.join();
    });

    // The writer waits for the record the holder keeps.
    QSqlQuery waiting(m_db->db());
    bool waits = false;
    for (int n = 0; n < 200 && !waits; ++n) {
        QThread::msleep(50);
        waits = waiting.exec(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                            "and wait_event_type = 'Lock'"))
                && waiting.next() && waiting.value(0).toInt() > 0;
    }
    QVERIFY2(waits, "the writer never waited for the held record");
    QSqlDatabase prober = m_db->openAnotherConnection(QStringLiteral("prober"));
    QVERIFY(prober.transaction());
    QSqlQuery probe(prober);
    probe.prepare(QStringLiteral("select F_ID from T_wyFYrec where F_ID = :id for update nowait"));
    probe.bindValue(QStringLiteral(":id"), later);
    const bool laterFree = probe.exec();
    prober.rollback();
    QVERIFY2(laterFree, "the writer locked the later record while it waited for the earlier one");

    holder.rollback();
    writer.join();
    QVERIFY2(outcome.isDone(), qPrintable(outcome.message));
}

VEL_DB_TEST_MAIN(TestLoad)
#include "tst_load.moc"
