/*
 * Runs the velctl binary from VELMORA_BIN_DIR as a child process against a Config.ini written into
 * a temporary folder, then checks its exit code and its combined output text. The first test
 * builds a fresh SQLite database with DatabaseBuilder and expects a clean run. It then inserts one
 * fee row through a separate connection and expects that row's code to be reported. The second
 * test points the config at an unreachable PostgreSQL address. Both tests go through velctl(),
 * which sends an empty password line and waits up to a minute.
 */
#include "app/rules/databasebuilder.h"
#include "db/connection.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// "velctl reconcile" as a cron job runs it: on the database of a Config.ini,
// "0 problems" and exit 0 when the money agrees, each problem and exit 1
// when it does not, exit 3 when the database cannot be opened.
class TestVelctlReconcile : public QObject {
    Q_OBJECT

private slots:
    void reportsProblemsAndExitsAccordingly();
    void saysWhenTheDatabaseCannotBeOpened();

private:
    // Result of one run. exitCode stays -1 when the process does not finish in time, so a hung run
    // fails every exit-code comparison (0, 1 or 3).
    struct Run {
        int exitCode = -1;
        QString output;
    };
    Run velctl(const QString &config);
};

TestVelctlReconcile::Run TestVelctlReconcile::velctl(const QString &config)
{
    QProcess p;
    // As "admin", whose password is empty, given on standard input.
    p.start(qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/velctl"),
            {QStringLiteral("reconcile"), QStringLiteral("--config"), config, QStringLiteral("--operator"),
             QStringLiteral("admin"), QStringLiteral("--password-stdin")});
    // The lone newline is the empty password that --password-stdin reads. Closing the write
    // channel afterwards gives the child end-of-file, so it never waits for more input.
    p.write("\n");
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return {};
    // Standard output and error are joined, so the text checks pass whichever stream the tool
    // writes its report or its error to.
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

void TestVelctlReconcile::reportsProblemsAndExitsAccordingly()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString config = folder.filePath(QStringLiteral("Config.ini"));
    QFile ini(config);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[DBconn]\ndriver=sqlite\nDatabase=estate\n");
    ini.close();

    db::DbSettings settings;
    settings.engine = db::Engine::Sqlite;
    settings.database = QStringLiteral("estate");
    settings.sqliteFile = folder.filePath(QStringLiteral("data/estate.db"));
    QString error;
    QVERIFY2(DatabaseBuilder::create(settings, folder.filePath(QStringLiteral("data/backup")), &error), qPrintable(error));

    Run clean = velctl(config);
    QCOMPARE(clean.exitCode, 0);
    QVERIFY2(clean.output.contains(QStringLiteral("0 problems")), qPrintable(clean.output));

    {
        // The block ends the query and the database handle before removeDatabase below, so the
        // named connection has no live user when it is removed.
        QVERIFY(db::openConnection(settings, QStringLiteral("tamper"), &error));
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("tamper")));
        // This row is written straight into the table with its paid flag set and a code, and
        // velctl is expected to report it as exactly one problem naming that code.
        QVERIFY(q.exec(QStringLiteral("insert into T_wyFYrec(F_totalPrice,F_JFflag,F_JFcode) values(10,1,'2026121300X')")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tamper"));
    Run found = velctl(config);
    QCOMPARE(found.exitCode, 1);
    QVERIFY2(found.output.contains(QStringLiteral("2026121300X")), qPrintable(found.output));
    QVERIFY2(found.output.contains(QStringLiteral("1 problems")), qPrintable(found.output));
}

void TestVelctlReconcile::saysWhenTheDatabaseCannotBeOpened()
{
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("Config.ini"));
    QFile ini(config);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Port 1 on the loopback address is expected to refuse the connection, which sends velctl down
    // its cannot-open path with exit code 3.
    ini.write("[DBconn]\ndriver=postgres\nserver=127.0.0.1:1\nDatabase=none\n");
    ini.close();
    const Run failed = velctl(config);
    QCOMPARE(failed.exitCode, 3);
    QVERIFY(failed.output.contains(QStringLiteral("cannot open")));
}

QTEST_GUILESS_MAIN(TestVelctlReconcile)
#include "tst_velctlreconcile.moc"
