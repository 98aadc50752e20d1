/*
 * Runs several stockclient processes at once against one test database, each told a mode ("repair"
 * or "return") and a unit count, and checks what they print. init builds a fresh database holding
 * part "X" with one unit in stock, and cleanup kills and deletes every process still tracked. run
 * starts all clients before it waits on any of them, so their transactions overlap. It then
 * collects their output lines. checkTheLines checks the form of each line, that no repair code
 * appears twice, and that the reconciliation reports no problems.
 */
#include "collection/rules/reconciliation.h"
#include "dbtestmain.h"
#include "repairfixture.h"
#include "repairs/rules/stock.h"
#include "testdatabase.h"

#include <QProcess>

using namespace repairs;
using namespace repairfixture;

// Workstations, each a process with its own connection, use and return the
// same part at once. Whatever the interleaving, the stock never goes below
// zero, every unit is used or returned once, a workstation that comes too
// late is told the stock is short, and the stock agrees with its history.
class TestStockRace : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void twoRepairsForTheLastUnit();
    void repairsAndReturnsEmptyTheStore();

private:
    // Builds the client's arguments from this database's own settings, so the child connects to
    // the same SQLite file or Postgres database as the test. The binary is found through the
    // VELMORA_BIN_DIR environment variable.
    QProcess *start(const QString &mode, int count);
    QStringList run(const QList<QPair<QString, int>> &clients);
    void checkTheLines(const QStringList &lines);

    std::unique_ptr<TestDatabase> m_db;
    // Holds every started process until cleanup, so processes left behind by a failed check are
    // still killed and deleted.
    QList<QProcess *> m_processes;
    // Id of the one part that all clients fight over, set anew by init for each test.
    int m_part = 0;
};

void TestStockRace::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    m_part = addPart(m_db->db(), QStringLiteral("X"), QStringLiteral("阳光小区"), 1);
    QVERIFY(m_part > 0);
}

void TestStockRace::cleanup()
{
    for (QProcess *p : std::as_const(m_processes)) {
        p->kill();
        p->waitForFinished(5000);
        delete p;
    }
    m_processes.clear();
    m_db.reset();
}

QProcess *TestStockRace::start(const QString &mode, int count)
{
    const db::DbSettings &s = m_db->settings();
    QStringList args{mode, QStringLiteral("--part"), QString::number(m_part), QStringLiteral("--count"),
                     QString::number(count)};
    if (s.engine == db::Engine::Sqlite)
        args << QStringLiteral("--engine") << QStringLiteral("sqlite") << QStringLiteral("--file") << s.sqliteFile
             << QStringLiteral("--database") << s.database;
    else
        args << QStringLiteral("--engine") << QStringLiteral("postgres") << QStringLiteral("--host") << s.host
             << QStringLiteral("--port") << QString::number(s.port) << QStringLiteral("--database") << s.database
             << QStringLiteral("--user") << s.user << QStringLiteral("--password") << s.password;
    auto *p = new QProcess;
    p->start(qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/stockclient"), args);
    m_processes << p;
    return p;
}

QStringList TestStockRace::run(const QList<QPair<QString, int>> &clients)
{
    QList<QProcess *> started;
    // Every client is started before any is waited on; waiting inside this loop would run them one
    // after another and leave no race.
    for (const auto &[mode, count] : clients)
        started << start(mode, count);
    QStringList lines;
    for (QProcess *p : std::as_const(started)) {
        // A client that times out after 120 s or exits non-zero turns the result into one sentinel
        // line, which then fails the line-count checks of the caller.
        if (!p->waitForFinished(120000) || p->exitCode() != 0) {
            qWarning("%s", p->readAllStandardError().constData());
            return {QStringLiteral("a workstation did not finish")};
        }
        // Empty pieces are dropped, so a trailing newline adds no line.
        lines << QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return lines;
}

void TestStockRace::checkTheLines(const QStringList &lines)
{
    // Each line is either "STORED " followed by something, or exactly "REFUSED " followed by the
    // shortage message.
    for (const QString &line : lines)
        QVERIFY2(line.startsWith(QStringLiteral("STORED ")) || line == QStringLiteral("REFUSED ") + Stock::shortageMessage(),
                 qPrintable(line));
    const QStringList stored = lines.filter(QStringLiteral("STORED"));
    // Only stored lines ending in three or more digits count as repair codes. If two workstations
    // both printed "STORED 001", the set would hold 1 code against a list of 2, and the check
    // would fail.
    const QStringList repairCodes = stored.filter(QRegularExpression(QStringLiteral("^STORED \\d{3,}$")));
    QCOMPARE(QSet<QString>(repairCodes.begin(), repairCodes.end()).size(), repairCodes.size());
    // The stock left after the race must agree with what its history implies.
    QCOMPARE(collection::Reconciliation(m_db->db()).problems(), QStringList());
}

void TestStockRace::twoRepairsForTheLastUnit()
{
    // Four rounds on the same part give the two clients several chances to interleave differently.
    for (int round = 0; round < 4; ++round) {
        const QStringList lines = run({{QStringLiteral("repair"), 1}, {QStringLiteral("repair"), 1}});
        QCOMPARE(lines.size(), 2);
        // Exactly one of the two repairs gets the last unit; the other line must be the refusal.
        QCOMPARE(lines.filter(QStringLiteral("STORED")).size(), 1);
        checkTheLines(lines);
        QCOMPARE(stockOf(m_db->db(), m_part), 0.0);
        // The next round's last unit.
        QVERIFY(PartStore(m_db->db(), AreaScope()).move({m_part, false, 1, QString(), kToday}, QStringLiteral("clerk")).isDone());
    }
}

void TestStockRace::repairsAndReturnsEmptyTheStore()
{
    // 29 received plus the 1 unit from init makes 30 units. The clients ask for 20 + 20 + 10 = 50
    // units in all, one line per unit, so 30 lines are stored and 20 are refused.
    QVERIFY(PartStore(m_db->db(), AreaScope()).move({m_part, false, 29, QString(), kToday}, QStringLiteral("clerk")).isDone());
    const QStringList lines =
        run({{QStringLiteral("repair"), 20}, {QStringLiteral("repair"), 20}, {QStringLiteral("return"), 10}});
    QCOMPARE(lines.size(), 50);
    // More was asked than there was: every unit went once, none twice.
    QCOMPARE(lines.filter(QStringLiteral("STORED")).size(), 30);
    QCOMPARE(stockOf(m_db->db(), m_part), 0.0);
    checkTheLines(lines);
}

VEL_DB_TEST_MAIN(TestStockRace)
#include "tst_stockrace.moc"
