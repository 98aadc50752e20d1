/*
 * Seeds fifty households, each with twelve fee records, one deposit movement of 100 and a
 * prepayment money-trail entry of 100, and then runs external cashierclient processes against that
 * same database. start builds each client's command line from the test database's settings and
 * records the process so that cleanup can kill and delete it even when a check fails. linesOf
 * takes whatever a client has printed so far. checkTheMoney compares those printed results with
 * the tables. init must run before start, because start reads the settings of m_db.
 */
#include "collection/rules/prepaymentaccounts.h"
#include "collection/rules/moneytrail.h"
#include "collection/rules/reconciliation.h"
#include "dbtestmain.h"
#include "testdatabase.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

using namespace collection;

// Eight cashiers, each a process with its own connection, take payments
// over the same fifty households while a ninth cancels receipts; and a
// cashier killed in the middle of a payment. Whatever the interleaving, no
// record is paid twice, no receipt number is given twice, no account goes
// below zero, every payment a cashier was told is stored is there, and the
// money agrees with itself.
class TestPaymentRace : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void eightCashiersAndACancellation();
    void aCashierKilledMidPaymentLeavesAllOrNothing();

private:
    struct Client {
        QProcess *process = nullptr;
        QStringList lines;
    };
    QProcess *start(const QString &mode, int seed, int count);
    static QStringList linesOf(QProcess *process);
    void checkTheMoney(const QStringList &lines);

    std::unique_ptr<TestDatabase> m_db;
    QList<QProcess *> m_processes;
};

void TestPaymentRace::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    QSqlDatabase db = m_db->db();
    // All fifty households are written in one transaction, which is committed only after the last
    // one.
    QVERIFY(db.transaction());
    QSqlQuery house(db);
    house.prepare(QStringLiteral("insert into T_FCinfo(F_code,F_XQname,F_curStatus) values(:code,'阳光小区','已入住') "
                                 "returning F_ID"));
    QSqlQuery fee(db);
    fee.prepare(QStringLiteral("insert into T_wyFYrec(F_mainID,F_XQname,F_SFname,F_totalPrice) "
                               "values(:h,'阳光小区','物业管理费',:amount)"));
    QSqlQuery money(db);
    money.prepare(QStringLiteral("insert into T_YSKrec(F_mainID,F_XQname,F_price,F_operFlag) values(:h,'阳光小区',100,1)"));
    QSqlQuery trail(db);
    trail.prepare(QStringLiteral("insert into T_moneyTrail(F_mainID,F_kind,F_amount) values(:h,:kind,100)"));
    for (int h = 1; h <= 50; ++h) {
        house.bindValue(QStringLiteral(":code"), QString::number(h));
        QVERIFY2(house.exec() && house.next(), qPrintable(house.lastError().text()));
        const int id = house.value(0).toInt();
        // Releases the result of the returning clause so that the same prepared insert can run
        // again for the next household.
        house.finish();
        for (int f = 0; f < 12; ++f) {
            fee.bindValue(QStringLiteral(":h"), id);
            // Every household and fee get a different amount, for example household 3, fee 2: 10 +
            // 2*2.5 + 3*0.01 = 15.03.
            fee.bindValue(QStringLiteral(":amount"), 10.0 + f * 2.5 + h * 0.01);
            QVERIFY(fee.exec());
        }
        money.bindValue(QStringLiteral(":h"), id);
        QVERIFY(money.exec());
        trail.bindValue(QStringLiteral(":h"), id);
        // The trail entry matches the deposit of 100 inserted just above for the same household.
        trail.bindValue(QStringLiteral(":kind"), MoneyTrail::prepayment());
        QVERIFY(trail.exec());
    }
    QVERIFY(db.commit());
}

void TestPaymentRace::cleanup()
{
    for (QProcess *p : std::as_const(m_processes)) {
        p->kill();
        p->waitForFinished(5000);
        delete p;
    }
    m_processes.clear();
    m_db.reset();
}

QProcess *TestPaymentRace::start(const QString &mode, int seed, int count)
{
    const db::DbSettings &s = m_db->settings();
    // The mode, seed and count are passed first, followed by the engine flags that point the
    // client at this test's database.
    QStringList args{mode, QStringLiteral("--seed"), QString::number(seed), QStringLiteral("--count"),
                     QString::number(count)};
    if (s.engine == db::Engine::Sqlite)
        args << QStringLiteral("--engine") << QStringLiteral("sqlite") << QStringLiteral("--file") << s.sqliteFile
             << QStringLiteral("--database") << s.database;
    else
        args << QStringLiteral("--engine") << QStringLiteral("postgres") << QStringLiteral("--host") << s.host
             << QStringLiteral("--port") << QString::number(s.port) << QStringLiteral("--database") << s.database
             << QStringLiteral("--user") << s.user << QStringLiteral("--password") << s.password;
    auto *p = new QProcess;
    // Keeping stderr apart leaves stdout with only the result lines, while stderr can be shown
    // when a client fails.
    p->setProcessChannelMode(QProcess::SeparateChannels);
    // The client binary is found through the VELMORA_BIN_DIR environment variable.
    p->start(qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/cashierclient"), args);
    // The process is recorded before it is returned, so cleanup reaches it whatever happens
    // afterwards.
    m_processes << p;
    return p;
}

QStringList TestPaymentRace::linesOf(QProcess *process)
{
    // Each call consumes the output that has been read, so repeated calls return only lines not
    // yet collected.
    return QString::fromUtf8(process->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestPaymentRace::checkTheMoney(const QStringList &lines)
{
    QSqlDatabase db = m_db->db();
    // The reconciliation rules must find no problem at all.
    QCOMPARE(Reconciliation(db).problems(), QStringList());

    // Each receipt settles exactly the records it counts.
    QSqlQuery q(db);
    // Selects receipts whose stored record count F_XDnum differs from the number of fee records
    // that carry the receipt's code in F_JFcode.
    QVERIFY(q.exec(QStringLiteral("select K.F_code from T_wyFKrec K where K.F_XDnum <> "
                                  "(select count(*) from T_wyFYrec Y where Y.F_JFcode = K.F_code)")));
    if (q.next())
        QFAIL(qPrintable(QStringLiteral("receipt %1 settles other records than it counts").arg(q.value(0).toString())));

    QSet<QString> stored;
    QSet<QString> cancelled;
    // Each line is "STORED <receipt>", "CANCELLED <receipt>" or one of the two accepted refusals,
    // and any other line fails the test.
    for (const QString &line : lines) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.value(0) == QLatin1String("STORED")) {
            QVERIFY2(!stored.contains(parts.value(1)), qPrintable(QStringLiteral("receipt given twice: ") + line));
            stored << parts.value(1);
        } else if (parts.value(0) == QLatin1String("CANCELLED")) {
            cancelled << parts.value(1);
        } else {
            QVERIFY2(line.startsWith(QStringLiteral("REFUSED 所选费用")) || line.contains(QStringLiteral("余额不足")),
                     qPrintable(line));
        }
    }
    QSet<QString> inDatabase;
    QVERIFY(q.exec(QStringLiteral("select F_code from T_wyFKrec")));
    while (q.next())
        inDatabase << q.value(0).toString();
    // Because the operator is !=, each stored receipt must be in the table exactly when it was not
    // cancelled.
    for (const QString &receipt : std::as_const(stored))
        QVERIFY2(inDatabase.contains(receipt) != cancelled.contains(receipt), qPrintable(receipt));
    // The counts must also agree, so the table holds no receipt that a client never reported. For
    // example, 120 stored and 10 cancelled means 110 rows.
    QCOMPARE(inDatabase.size(), stored.size() - cancelled.size());
}

void TestPaymentRace::eightCashiersAndACancellation()
{
    QList<QProcess *> clients;
    for (int seed = 1; seed <= 8; ++seed)
        clients << start(QStringLiteral("pay"), seed, 100);
    // The ninth client cancels receipts, with its own seed, while the eight payers run.
    clients << start(QStringLiteral("cancel"), 99, 60);
    QStringList lines;
    for (QProcess *p : std::as_const(clients)) {
        // Clients are awaited in turn, and each one gets up to four minutes.
        QVERIFY2(p->waitForFinished(240000), "a cashier did not finish in time");
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        // On a nonzero exit, the client's stderr becomes the failure message.
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        lines << linesOf(p);
    }
    const qsizetype payments = lines.filter(QStringLiteral("STORED")).size();
    qInfo("%lld payments stored, %lld refused, %lld receipts cancelled", static_cast<long long>(payments),
          static_cast<long long>(lines.filter(QStringLiteral("REFUSED")).size()),
          static_cast<long long>(lines.filter(QStringLiteral("CANCELLED")).size()));
    // Of the 800 payments attempted, more than a hundred must have been stored.
    QVERIFY(payments > 100);
    checkTheMoney(lines);
}

void TestPaymentRace::aCashierKilledMidPaymentLeavesAllOrNothing()
{
    QStringList lines;
    for (int round = 0; round < 3; ++round) {
        // The count is far larger than the client can finish, so it is still paying when it is
        // killed. The seeds are 100, 101 and 102.
        QProcess *p = start(QStringLiteral("pay"), 100 + round, 100000);
        QVERIFY(p->waitForStarted(10000));
        // Killed after a few payments, in the middle of whatever it is doing.
        QStringList seen;
        // Collects output until 3, 7 or 11 lines have been seen in rounds 0, 1 and 2, or until the
        // client exits by itself.
        while (seen.size() < 3 + round * 4 && p->state() == QProcess::Running) {
            p->waitForReadyRead(5000);
            seen << linesOf(p);
        }
        p->kill();
        QVERIFY(p->waitForFinished(10000));
        // Output printed before the kill is still read after the process has finished.
        seen << linesOf(p);
        QVERIFY2(!seen.isEmpty(), p->readAllStandardError().constData());
        lines << seen;
    }
    // The lines from all three killed clients are checked together against the final tables.
    checkTheMoney(lines);
}

VEL_DB_TEST_MAIN(TestPaymentRace)
#include "tst_paymentrace.moc"
