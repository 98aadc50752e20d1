#include "app/rules/recordsaver.h"
#include "db/connection.h"
#include "dbtestmain.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QWaitCondition>

#include <memory>

// Two clients save a new record with the same proposed code at the same
// moment, each on its own connection and thread. The table's numbering lock
// lets one of them check the code and write at a time: the second sees the
// first one's row and takes the next code. Without the lock both pass the
// code check, and the second is stopped by the unique index (or, on SQLite,
// by the first one's write) with a database error in front of the user.
class TestCodeLock : public QObject {
    Q_OBJECT
private slots:
    void racingSavesTakeDistinctCodes();
};

namespace {

// Where the racers meet: once before they start, so that they really race,
// and right before each writes its row, so that without the lock both have
// checked the code before either writes. Under the lock the other racer
// cannot get there, so the wait there ends after a while.
class Meeting {
public:
    void ready()
    {
        QMutexLocker locker(&m_mutex);
        ++m_ready;
        m_changed.wakeAll();
        QDeadlineTimer deadline(10000);
        while (m_ready < 2 && m_changed.wait(&m_mutex, deadline)) {
        }
    }

    // A racer that arrives while the other is still waiting here has met it:
    // both passed the code check with neither having written. Under the lock
    // the other arrives only after the first has left, written and committed.
    void beforeWrite()
    {
        QMutexLocker locker(&m_mutex);
        if (m_waiting > 0)
            m_metBeforeWriting = true;
        ++m_waiting;
        ++m_arrived;
        m_changed.wakeAll();
        QDeadlineTimer deadline(2000);
        while (m_arrived < 2 && m_finished == 0 && m_changed.wait(&m_mutex, deadline)) {
        }
        --m_waiting;
    }

    void finished()
    {
        QMutexLocker locker(&m_mutex);
        ++m_finished;
        m_changed.wakeAll();
    }

    bool metBeforeWriting()
    {
        QMutexLocker locker(&m_mutex);
        return m_metBeforeWriting;
    }

private:
    QMutex m_mutex;
    QWaitCondition m_changed;
    int m_ready = 0;
    int m_arrived = 0;
    int m_waiting = 0;
    int m_finished = 0;
    bool m_metBeforeWriting = false;
};

struct Racer {
    QString name;
    QString openError;
    RecordSaver::Result result;
};

// One client: its own connection, opened and closed on its own thread. It
// saves the code its edit window proposed, with one attempt: the lock alone
// must keep the codes apart, the unique index is only the last backstop.
void race(const db::DbSettings &settings, Meeting &meeting, Racer &racer)
{
    const QString connection = QStringLiteral("racer ") + racer.name;
    {
        if (!db::openConnection(settings, connection, &racer.openError)) {
            meeting.ready();
            meeting.finished();
            return;
        }
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        RecordSaver::Request request;
        request.table = QStringLiteral("T_YJinfo");
        request.codeColumn = QStringLiteral("F_code");
        request.code = QStringLiteral("006");
        request.values = {{QStringLiteral("F_code"), request.code}, {QStringLiteral("F_YZname"), racer.name}};
        request.attempts = 1;
        request.beforeWrite = [&meeting](QSqlDatabase) { meeting.beforeWrite(); };
        meeting.ready();
        racer.result = RecordSaver(db).save(request);
        meeting.finished();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

QStringList storedRows()
{
    QSqlQuery q;
    QStringList rows;
    if (!q.exec(QStringLiteral("select F_code, F_YZname from T_YJinfo order by F_code")))
        return {q.lastError().text()};
    while (q.next())
        rows << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
    return rows;
}

}  // namespace

void TestCodeLock::racingSavesTakeDistinctCodes()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("insert into T_YJinfo (F_code, F_YZname) values ('005', 'before')")));

    Meeting meeting;
    Racer first{QStringLiteral("first"), {}, {}};
    Racer second{QStringLiteral("second"), {}, {}};
    const db::DbSettings settings = tdb.settings();
    std::unique_ptr<QThread> one(QThread::create([&] { race(settings, meeting, first); }));
    std::unique_ptr<QThread> two(QThread::create([&] { race(settings, meeting, second); }));
    one->start();
    two->start();
    QVERIFY(one->wait(60000));
    QVERIFY(two->wait(60000));

    QVERIFY2(first.openError.isEmpty(), qPrintable(first.openError));
    QVERIFY2(second.openError.isEmpty(), qPrintable(second.openError));
    QVERIFY2(!meeting.metBeforeWriting(), "both clients passed the code check before either wrote");
    QVERIFY2(first.result.status == RecordSaver::Status::Saved, qPrintable(first.result.error));
    QVERIFY2(second.result.status == RecordSaver::Status::Saved, qPrintable(second.result.error));

    // Whoever came second took the next code, silently.
    const Racer &later = first.result.codeChanged ? first : second;
    const Racer &earlier = first.result.codeChanged ? second : first;
    QCOMPARE(earlier.result.code, QStringLiteral("006"));
    QVERIFY(!earlier.result.codeChanged);
    QCOMPARE(later.result.code, QStringLiteral("007"));
    QCOMPARE(storedRows(), (QStringList{QStringLiteral("005 before"), QStringLiteral("006 ") + earlier.name,
                                        QStringLiteral("007 ") + later.name}));
}

VEL_DB_TEST_MAIN(TestCodeLock)
#include "tst_codelock.moc"
