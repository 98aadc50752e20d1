/*
 * Checks what db::openConnection and db::postgresConnectOptions put on a connection. The libpq
 * option string is tested as plain text. The session settings, lock timeout and TLS mode are
 * tested against a live PostgreSQL server, and the file and folder modes of a new SQLite file are
 * tested through DatabaseAdmin. Slots that need the other engine skip themselves, going by
 * TestDatabase::engine(). Each live test starts from its own TestDatabase and opens further named
 * connections from tdb.settings() with one field changed.
 */
#include "db/connection.h"
#include "db/databaseadmin.h"
#include "dbtestmain.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <sys/stat.h>

// What every connection brings along: the libpq options and session
// settings of a PostgreSQL connection, and an embedded database file that
// only its owner can read.
class TestConnectionSettings : public QObject {
    Q_OBJECT

private slots:
    void postgresConnectOptions_data();
    void postgresConnectOptions();
    void postgresSessionIsPrepared();
    void lockWaitEndsAfterTheLockTimeout();
    void sslModeReachesTheServer_data();
    void sslModeReachesTheServer();
    void newSqliteDatabaseIsTheOwnersAlone();
};

void TestConnectionSettings::postgresConnectOptions_data()
{
    QTest::addColumn<QString>("sslMode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("default") << QStringLiteral("prefer") << QStringLiteral("prefer");
    QTest::newRow("require") << QStringLiteral("require") << QStringLiteral("require");
    QTest::newRow("verify-full") << QStringLiteral("verify-full") << QStringLiteral("verify-full");
    // An empty mode falls back to prefer, the same as the default row.
    QTest::newRow("empty") << QString() << QStringLiteral("prefer");
    // Text that would start further options never reaches libpq.
    QTest::newRow("another option behind a blank") << QStringLiteral("disable keepalives=0")
                                                   << QStringLiteral("prefer");
    // The test splits the option string on semicolons, so if this value were passed through it
    // would surface as a fifth keepalives entry and fail the exact comparison.
    QTest::newRow("another option behind a separator") << QStringLiteral("disable;keepalives=0")
                                                       << QStringLiteral("prefer");
}

void TestConnectionSettings::postgresConnectOptions()
{
    QFETCH(QString, sslMode);
    QFETCH(QString, expected);
    db::DbSettings s;
    s.engine = db::Engine::Postgres;
    s.sslMode = sslMode;
    // filter() matches substrings, so the keepalives filter catches all four keepalives_* keys and
    // must find exactly those four, in this order.
    const QStringList options = db::postgresConnectOptions(s).split(QLatin1Char(';'));
    QCOMPARE(options.filter(QStringLiteral("sslmode")), QStringList{QStringLiteral("sslmode=") + expected});
    QCOMPARE(options.filter(QStringLiteral("keepalives")),
             (QStringList{QStringLiteral("keepalives=1"), QStringLiteral("keepalives_idle=60"),
                          QStringLiteral("keepalives_interval=10"), QStringLiteral("keepalives_count=5")}));
    // The connect timeout is fixed at 5 seconds whatever the settings hold.
    QVERIFY(options.contains(QStringLiteral("connect_timeout=5")));
    // Only the session's settings, quoted, hold blanks.
    for (const QString &option : options)
        QVERIFY2(option.startsWith(QLatin1String("options='-c ")) || !option.contains(QLatin1Char(' ')),
                 qPrintable(option));
}

void TestConnectionSettings::postgresSessionIsPrepared()
{
    if (TestDatabase::engine() != db::Engine::Postgres)
        QSKIP("an SQLite connection has no server session to prepare");
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    // The database itself is set the other way, so only the connection's own
    // settings can turn them back.
    QSqlQuery alter(tdb.db());
    QVERIFY2(alter.exec(QStringLiteral("DO $$ begin execute format('alter database %I set "
                                       "standard_conforming_strings = off', current_database()); "
                                       "execute format('alter database %I set lock_timeout = 0', "
                                       "current_database()); end $$")),
             qPrintable(alter.lastError().text()));

    db::DbSettings settings = tdb.settings();
    // The database default was just set to 0, so reading 1234ms below can only come from these
    // settings.
    settings.lockTimeoutMs = 1234;
    QString error;
    QVERIFY2(db::openConnection(settings, QStringLiteral("fresh"), &error), qPrintable(error));
    QSqlDatabase fresh = QSqlDatabase::database(QStringLiteral("fresh"), false);
    // The open connection carries exactly the string the builder returns, so the text checks in
    // postgresConnectOptions also cover what reaches libpq here.
    QCOMPARE(fresh.connectOptions(), db::postgresConnectOptions(settings));
    QSqlQuery q(fresh);
    QVERIFY(q.exec(QStringLiteral("show standard_conforming_strings")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("on"));
    // A backslash in a literal is a plain character.
    QVERIFY(q.exec(QStringLiteral("select 'a\\b'")) && q.next());
    // With the setting off, PostgreSQL would read \b as an escape and return a different text.
    QCOMPARE(q.value(0).toString(), QStringLiteral("a\\b"));
    QVERIFY(q.exec(QStringLiteral("show lock_timeout")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("1234ms"));
}

void TestConnectionSettings::lockWaitEndsAfterTheLockTimeout()
{
    if (TestDatabase::engine() != db::Engine::Postgres)
        QSKIP("SQLite has no row locks: a writer waits for the file's write lock by its busy timeout");
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    QSqlQuery q(tdb.db());
    QVERIFY(q.exec(QStringLiteral("insert into T_YJinfo (F_code, F_YZname) values ('001', 'kept')")));

    // This client holds the row, as a client left inside its transaction would.
    QVERIFY(q.exec(QStringLiteral("BEGIN")));
    QVERIFY(q.exec(QStringLiteral("select F_YZname from T_YJinfo where F_code = '001' for update")));
    // finish() releases the result set, but the transaction and its row lock stay open on tdb's
    // connection.
    q.finish();

    db::DbSettings settings = tdb.settings();
    settings.lockTimeoutMs = 200;
    QString openError;
    QString writeError;
    bool written = false;
    // The waiter needs a thread of its own because its update blocks. It opens and removes its
    // connection inside that thread, and the inner scope drops w before removeDatabase. Results
    // leave through captured locals that are read only after the thread has been waited for.
    std::unique_ptr<QThread> other(QThread::create([&] {
        {
            if (!db::openConnection(settings, QStringLiteral("waiter"), &openError))
                return;
            QSqlQuery w(QSqlDatabase::database(QStringLiteral("waiter"), false));
            written = w.exec(QStringLiteral("update T_YJinfo set F_YZname = 'changed' where F_code = '001'"));
            writeError = w.lastError().nativeErrorCode() + QLatin1Char(' ') + w.lastError().text();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("waiter"));
    }));
    other->start();
    // Far longer than the timeout; without it the other client would wait for good.
    const bool ended = other->wait(15000);
    // Rolling back frees the row whatever the waiter did, so a still-blocked waiter can finish and
    // be joined before its captured locals go out of scope.
    QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
    QVERIFY(other->wait(60000));
    QVERIFY2(openError.isEmpty(), qPrintable(openError));
    QVERIFY2(ended, "the waiting client was still waiting for the row");
    QVERIFY(!written);
    // 55P03 is PostgreSQL's lock_not_available state, which is raised when lock_timeout expires
    // while waiting for the row.
    QVERIFY2(writeError.startsWith(QStringLiteral("55P03")), qPrintable(writeError));
}

void TestConnectionSettings::sslModeReachesTheServer_data()
{
    QTest::addColumn<QString>("sslMode");
    QTest::addColumn<bool>("opens");
    // The test server speaks no TLS.
    QTest::newRow("disable") << QStringLiteral("disable") << true;
    QTest::newRow("prefer") << QStringLiteral("prefer") << true;
    // require insists on TLS, so against this server the open must fail with an error that
    // mentions SSL.
    QTest::newRow("require") << QStringLiteral("require") << false;
}

void TestConnectionSettings::sslModeReachesTheServer()
{
    QFETCH(QString, sslMode);
    QFETCH(bool, opens);
    if (TestDatabase::engine() != db::Engine::Postgres)
        QSKIP("an SQLite database is a file: no transport to secure");
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    db::DbSettings settings = tdb.settings();
    settings.sslMode = sslMode;
    QString error;
    QCOMPARE(db::openConnection(settings, QStringLiteral("tls"), &error), opens);
    if (!opens)
        QVERIFY2(error.contains(QStringLiteral("SSL"), Qt::CaseInsensitive), qPrintable(error));
}

void TestConnectionSettings::newSqliteDatabaseIsTheOwnersAlone()
{
    if (TestDatabase::engine() != db::Engine::Sqlite)
        QSKIP("a PostgreSQL database is no file of this machine");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    db::DbSettings settings = TestDatabase::newDatabaseSettings(QStringLiteral("private"));
    settings.sqliteFile = dir.filePath(QStringLiteral("data/velmora.db"));

    // Nothing is taken away by the process's mask: only the program decides.
    const mode_t previous = umask(0);
    QString error;
    const bool created = db::DatabaseAdmin(settings).createEmpty(&error);
    // The previous mask is restored at once, so anything that runs later in the process sees the
    // mask it had before.
    umask(previous);
    QVERIFY2(created, qPrintable(error));

    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    const QFileInfo file(settings.sqliteFile);
    QVERIFY(file.exists());
    // The mask spans every owner, group and other bit, so any extra permission fails the
    // comparison. The file must be read-write for its owner only (0600) and the created folder
    // 0700.
    QCOMPARE(file.permissions() & (ownerOnly | others | QFile::ExeOwner), ownerOnly);
    const QFileInfo folder(file.absolutePath());
    QCOMPARE(folder.permissions() & (ownerOnly | others | QFile::ExeOwner), ownerOnly | QFile::ExeOwner);

    // A second creation never opens the file again.
    QVERIFY(!db::DatabaseAdmin(settings).createEmpty(&error));
    QVERIFY2(error.contains(QStringLiteral("exists already")), qPrintable(error));
}

VEL_DB_TEST_MAIN(TestConnectionSettings)
#include "tst_connectionsettings.moc"
