// Restoring a backup: the restored database holds exactly the backed-up
// rows; a file that is not a complete backup of this system changes nothing;
// a restore ended half-way leaves the old database usable; other clients are
// never cut off unasked.

#include "app/autobackup.h"
#include "dbtestmain.h"
#include "maintenance/rules/databaserestore.h"
#include "restorefixture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using namespace restoretest;

class TestDatabaseRestore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void restoreGivesBackTheBackedUpRows();
    void unusableFileChangesNothing_data();
    void unusableFileChangesNothing();
    void restoreEndedHalfWayLeavesTheOldDatabase_data();
    void restoreEndedHalfWayLeavesTheOldDatabase();
    void refusedWhileAnotherProgramHoldsTheFile();
    void otherSessionsEndOnlyWhenAgreed();

private:
    // Lets go of the test's connection as the window does before a restore,
    // and takes it again afterwards.
    void letGo() { m_db->db().close(); }
    void takeBack() { QVERIFY2(m_db->db().open(), qPrintable(m_db->db().lastError().text())); }
    QString writeBackup();
    void dropAside(const QString &aside);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDatabaseRestore::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(addWorkingData());
}

void TestDatabaseRestore::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

QString TestDatabaseRestore::writeBackup()
{
    const QString file = m_dir->filePath(QStringLiteral("dp20260101.back"));
    QString error;
    if (!AutoBackup::writeBackupFile(m_db->db(), m_db->settings(), file, &error))
        qWarning("backup failed: %s", qPrintable(error));
    return file;
}

void TestDatabaseRestore::dropAside(const QString &aside)
{
    if (TestDatabase::engine() == db::Engine::Postgres && !aside.isEmpty()) {
        db::DbSettings s = m_db->settings();
        s.database = aside;
        db::DatabaseAdmin(s).drop(nullptr);
    }
}

void TestDatabaseRestore::restoreGivesBackTheBackedUpRows()
{
    const QStringList backedUp = snapshot();
    const QString file = writeBackup();
    QVERIFY(QFile::exists(file));
    QVERIFY(changeData());
    const QStringList changed = snapshot();
    QVERIFY(changed != backedUp);

    letGo();
    DatabaseRestore restore(m_db->settings(), m_dir->filePath(QStringLiteral("safety")));
    QList<DatabaseRestore::Step> steps;
    restore.setProgress([&steps](DatabaseRestore::Step step) { steps << step; });
    QString reason, safetyCopy, aside;
    QVERIFY2(restore.restore(file, false, &reason, &safetyCopy, &aside), qPrintable(reason));
    takeBack();
    QCOMPARE(snapshot(), backedUp);
    QCOMPARE(steps.first(), DatabaseRestore::Step::Checking);
    QCOMPARE(steps.last(), DatabaseRestore::Step::Done);

    // The data of before the restore is kept twice: the safety copy, and the
    // old database set aside.
    QVERIFY(QFile::exists(safetyCopy));
    QVERIFY(!aside.isEmpty());
    if (TestDatabase::engine() == db::Engine::Sqlite) {
        const QString name = QStringLiteral("aside");
        {
            QSqlDatabase old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            old.setDatabaseName(aside);
            QVERIFY(old.open());
            QCOMPARE(snapshot(old), changed);
        }
        QSqlDatabase::removeDatabase(name);
    }
    dropAside(aside);
}

void TestDatabaseRestore::unusableFileChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("text file") << QStringLiteral("text") << DatabaseRestore::kNotABackup;
    QTest::newRow("cut off backup") << QStringLiteral("truncated") << DatabaseRestore::kIncomplete;
    QTest::newRow("database of another program") << QStringLiteral("foreign") << DatabaseRestore::kNotABackup;
}

void TestDatabaseRestore::unusableFileChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString backup = writeBackup();
    const QString file = m_dir->filePath(QStringLiteral("candidate.back"));
    if (kind == QLatin1String("text")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is not a backup\n");
    } else if (kind == QLatin1String("truncated")) {
        QFile in(backup);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray all = in.readAll();
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(all.left(all.size() / 2));
    } else {
        // A database file of the same engine without the system's tables.
        if (TestDatabase::engine() == db::Engine::Postgres)
            QSKIP("another program's dump would need a second schema on the test server");
        const QString name = QStringLiteral("foreign");
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            other.setDatabaseName(file);
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("create table notes(F_ID integer primary key, body text)")));
        }
        QSqlDatabase::removeDatabase(name);
    }
    QVERIFY(changeData());
    const QStringList before = snapshot();

    letGo();
    const QString safety = m_dir->filePath(QStringLiteral("safety"));
    DatabaseRestore restore(m_db->settings(), safety);
    QString why;
    QVERIFY(!restore.check(file, &why));
    QCOMPARE(why, reason);
    QVERIFY(!restore.restore(file, true, &why));
    QCOMPARE(why, reason);
    takeBack();
    QCOMPARE(snapshot(), before);
    // Nothing was started: not even a safety copy was needed.
    QVERIFY(QDir(safety).isEmpty());
}

void TestDatabaseRestore::restoreEndedHalfWayLeavesTheOldDatabase_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("writing the safety copy") << int(DatabaseRestore::Step::SafetyCopy);
    QTest::newRow("restoring beside the old one") << int(DatabaseRestore::Step::Restoring);
    QTest::newRow("about to switch over") << int(DatabaseRestore::Step::Switching);
}

void TestDatabaseRestore::restoreEndedHalfWayLeavesTheOldDatabase()
{
    QFETCH(int, step);
    const QString file = writeBackup();
    QVERIFY(changeData());
    const QStringList current = snapshot();

    letGo();
    QProcess client;
    client.setProgram(restoreClient());
    client.setArguments(QStringList{QStringLiteral("restore"), file, QStringLiteral("--safety"),
                                    m_dir->filePath(QStringLiteral("safety")), QStringLiteral("--pause"),
                                    QString::number(step)}
                        + engineArguments(m_db->settings()));
    client.start();
    QVERIFY2(client.waitForStarted(), qPrintable(client.errorString()));
    QString line;
    QVERIFY2(waitForLine(client, QStringLiteral("PAUSED"), &line),
             qPrintable(line + QString::fromLocal8Bit(client.readAllStandardError())));
    client.kill();   // SIGKILL
    QVERIFY(client.waitForFinished());

    takeBack();
    QCOMPARE(snapshot(), current);
    QVERIFY(run(QStringLiteral("insert into T_FCinfo(F_code, F_XQname) values('A-103', '东区')")));
}

void TestDatabaseRestore::refusedWhileAnotherProgramHoldsTheFile()
{
    if (TestDatabase::engine() != db::Engine::Sqlite)
        QSKIP("a PostgreSQL database is shared by design; its sessions are counted instead");
    const QString file = writeBackup();
    QVERIFY(changeData());
    const QStringList current = snapshot();

    QProcess holder;
    holder.setProgram(restoreClient());
    holder.setArguments(QStringList{QStringLiteral("hold")} + engineArguments(m_db->settings()));
    holder.start();
    QVERIFY(holder.waitForStarted());
    QVERIFY(waitForLine(holder, QStringLiteral("HELD")));

    letGo();
    DatabaseRestore restore(m_db->settings(), m_dir->filePath(QStringLiteral("safety")));
    QVERIFY(restore.heldByAnotherProcess());
    QString why;
    QVERIFY(!restore.restore(file, true, &why));
    QCOMPARE(why, DatabaseRestore::kInUse);
    holder.kill();
    holder.waitForFinished();
    takeBack();
    QCOMPARE(snapshot(), current);

    // Once the other program has gone, the restore goes ahead.
    letGo();
    QVERIFY(!restore.heldByAnotherProcess());
    QVERIFY2(restore.restore(file, false, &why), qPrintable(why));
    takeBack();
}

void TestDatabaseRestore::otherSessionsEndOnlyWhenAgreed()
{
    if (TestDatabase::engine() != db::Engine::Postgres)
        QSKIP("SQLite has no sessions to end; a held file refuses the restore");
    const QString file = writeBackup();
    const QStringList backedUp = snapshot();
    QVERIFY(changeData());
    const QStringList current = snapshot();

    QSqlDatabase other = m_db->openAnotherConnection(QStringLiteral("other client"));
    QVERIFY(other.isOpen());
    DatabaseRestore restore(m_db->settings(), m_dir->filePath(QStringLiteral("safety")));
    const int own = DatabaseRestore::backendPid(QLatin1String(QSqlDatabase::defaultConnection));
    QVERIFY(own > 0);
    QCOMPARE(restore.otherSessions({own}), 1);

    letGo();
    QString why;
    QVERIFY(!restore.restore(file, false, &why));
    QCOMPARE(why, DatabaseRestore::kOtherSessions);
    takeBack();
    QCOMPARE(snapshot(), current);

    letGo();
    QString aside;
    QVERIFY2(restore.restore(file, true, &why, nullptr, &aside), qPrintable(why));
    takeBack();
    QCOMPARE(snapshot(), backedUp);
    QSqlQuery q(other);
    QVERIFY(!q.exec(QStringLiteral("select 1")));
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other client"));
    dropAside(aside);
}

VEL_DB_TEST_MAIN(TestDatabaseRestore)
#include "tst_databaserestore.moc"
