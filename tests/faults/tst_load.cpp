#include "collection/rules/reconciliation.h"
#include "dbtestmain.h"
#include "maintenance/rules/demoestate.h"
#include "repairs/rules/stockreconciliation.h"
#include "testdatabase.h"

#include <QMap>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

// Eight workstations, each a process with its own connection, work on the
// demonstration estate at once for a while (VELMORA_LOAD_SECONDS, two
// minutes unless set): they browse the lists, bill areas, take and cancel
// payments, receive parts, save repairs and run statistics. Afterwards no
// workstation met an error (a deadlock the server broke counts as one unless
// the transaction was run again), and the money and the stock agree with
// their history. PostgreSQL only: SQLite serves one office's few desks and
// lets one writer in at a time.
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
        QSKIP("the load of eight workstations is for PostgreSQL; SQLite is the engine of a single office");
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

// The deadlocks the server detected in this database, retried or not.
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
    request.houses = 1200;   // three areas of four hundred houses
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
    int retried = 0, payments = 0;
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
            } else if (w.value(0) == QLatin1String("RETRIED")) {
                retried += w.value(1).toInt();
                counts << line.toLower();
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
    qInfo("in %d s: %d actions, %d payments stored, %d transactions retried after a deadlock, %d deadlocks "
          "detected by the server; %s",
          seconds(), actions, payments, retried, deadlocks() - deadlocksBefore, qPrintable(totals.join(QStringLiteral(", "))));

    QCOMPARE(errors, QStringList());
    QVERIFY(payments > 0);
    QCOMPARE(collection::Reconciliation(m_db->db()).problems(), QStringList());
    QStringList stockProblems;
    QVERIFY2(repairs::StockReconciliation::check(m_db->db(), &stockProblems, &error), qPrintable(error));
    QCOMPARE(stockProblems, QStringList());
}

VEL_DB_TEST_MAIN(TestLoad)
#include "tst_load.moc"
