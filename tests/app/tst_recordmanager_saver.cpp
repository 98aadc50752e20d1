/*
 * Tests the row saver against a real test database. Each test seeds T_YJinfo through the fixture's
 * addSuggestion, builds a request with newSuggestion, and sets the optional hooks (check,
 * beforeWrite, dependents, carryOver) or the area fields. It then calls save or remove and reads
 * the table back with column to see what was stored. The hooks are called from inside save, so
 * they can act as another client writing between the saver's steps, or as dependent writes that
 * fail. Tests that need a second writer open another connection on the same database and skip on
 * SQLite.
 */
#include "app/rules/recordsaver.h"
#include "app/rules/writerefusals.h"
#include "db/dialect.h"
#include "dbtestmain.h"
#include "recordmanagerfixture.h"

#include <QSqlQuery>

using namespace fixture;

// The save of one row: the code check inside the writer's transaction, the
// backstop of the unique index, refusals, the all-or-nothing rule, a row
// another client deleted or changed meanwhile, and the operator's areas.
class TestRecordSaver : public QObject {
    Q_OBJECT

private slots:
    void takenCodeBecomesTheNextFree_data();
    void takenCodeBecomesTheNextFree();
    void refusedCodeWritesNothing();
    void changedRowKeepsItsOwnCode();
    void changedRowIsNeverRenumbered();
    void uniqueIndexBackstopRetries();
    void failingDependentRollsBackTheRow();
    void rowDeletedMeanwhileIsNotSaved_data();
    void rowDeletedMeanwhileIsNotSaved();
    void deleteOfARowDeletedMeanwhile();
    void carryOverSeesTheRowAsStoredNow();
    void storedRowStaysLockedUntilTheEnd();
    void areaMustBeOneOfTheOperators_data();
    void areaMustBeOneOfTheOperators();
    void theStoredRowsAreaCountsToo();

private:
    // Leaves id unset, which the tests treat as adding a row. The code goes both into
    // codeColumn/code and into values, so the code the saver settles on and the stored F_code come
    // from the same request; tests add id, policy, hooks or area fields on top.
    static RecordSaver::Request newSuggestion(const QString &code, const QString &name)
    {
        RecordSaver::Request r;
        r.table = QStringLiteral("T_YJinfo");
        r.codeColumn = QStringLiteral("F_code");
        r.code = code;
        r.values = {{QStringLiteral("F_code"), code}, {QStringLiteral("F_YZname"), name}};
        return r;
    }
};

// Each row gives the codes already stored, the code asked for and the code expected to be stored.
// Letter case is ignored when codes are compared: "x001" meets "X001" and comes out as "X002".
// Only a code ending in digits counts toward the next number, so "00A" is passed over and "001"
// leads to "002". The next free code is one above the largest, not the first gap: with "001" and
// "007" stored, asking "001" gives "008". The width may grow: "999" gives "1000".
void TestRecordSaver::takenCodeBecomesTheNextFree_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << QStringList{"001"} << "002" << "002";
    QTest::newRow("taken") << QStringList{"001", "002"} << "002" << "003";
    QTest::newRow("taken, other letter case") << QStringList{"X001"} << "x001" << "X002";
    QTest::newRow("letters at the end are not counted") << QStringList{"001", "00A"} << "00a" << "002";
    QTest::newRow("taken below the largest") << QStringList{"001", "007"} << "001" << "008";
    QTest::newRow("past 999") << QStringList{"999"} << "999" << "1000";
}

// Beside the stored code, the test checks that codeChanged is true exactly when the saver moved
// off the asked-for code. It also checks that r.id names the row that was written.
void TestRecordSaver::takenCodeBecomesTheNextFree()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    for (const QString &s : stored)
        addSuggestion(s, QStringLiteral("old"));
    RecordSaver saver(tdb.db());
    const RecordSaver::Result r = saver.save(newSuggestion(code, QStringLiteral("new")));
    QVERIFY2(r.status == RecordSaver::Status::Saved, qPrintable(r.error));
    QCOMPARE(r.code, expected);
    QCOMPARE(r.codeChanged, code != expected);
    QCOMPARE(column(QStringLiteral("select F_code from T_YJinfo where F_YZname = 'new'")), QStringList{expected});
    QCOMPARE(column(QStringLiteral("select F_ID from T_YJinfo where F_YZname = 'new'")),
             QStringList{r.id.toString()});
}

// Under CodePolicy::Refuse a taken code ends the save with CodeTaken before the caller's check
// hook is called. The table keeps its single stored row.
void TestRecordSaver::refusedCodeWritesNothing()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    addSuggestion(QStringLiteral("001"), QStringLiteral("old"));
    RecordSaver::Request request = newSuggestion(QStringLiteral("001"), QStringLiteral("new"));
    request.codePolicy = RecordSaver::CodePolicy::Refuse;
    bool checked = false;
    // Returns no refusal, so it would let the save through; it only records whether it was called.
    request.check = [&checked](QSqlDatabase, const QVariant &) {
        checked = true;
        return std::optional<RecordSaver::Refusal>();
    };
    const RecordSaver::Result r = RecordSaver(tdb.db()).save(request);
    QVERIFY(r.status == RecordSaver::Status::CodeTaken);
    QVERIFY(!checked);
    QCOMPARE(column(QStringLiteral("select count(*) from T_YJinfo")), QStringList{"1"});
}

// Row "002" is saved with its own code "002" under Refuse and must not count as taken. The lookup
// of taken codes therefore has to leave out the row being changed, or else every edit that keeps
// its code would be refused.
void TestRecordSaver::changedRowKeepsItsOwnCode()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    addSuggestion(QStringLiteral("001"), QStringLiteral("a"));
    addSuggestion(QStringLiteral("002"), QStringLiteral("b"));
    const QString id = column(QStringLiteral("select F_ID from T_YJinfo where F_code = '002'")).value(0);
    RecordSaver::Request request = newSuggestion(QStringLiteral("002"), QStringLiteral("b2"));
    request.id = id.toLongLong();
    request.codePolicy = RecordSaver::CodePolicy::Refuse;
    const RecordSaver::Result r = RecordSaver(tdb.db()).save(request);
    QVERIFY2(r.status == RecordSaver::Status::Saved, qPrintable(r.error));
    QCOMPARE(column(QStringLiteral("select F_code || F_YZname from T_YJinfo order by F_code")),
             (QStringList{"001a", "002b2"}));
}

// A changed row given another row's code is refused, whatever the policy
// for new rows: it is not silently given a code of its own.
void TestRecordSaver::changedRowIsNeverRenumbered()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    addSuggestion(QStringLiteral("001"), QStringLiteral("a"));
    addSuggestion(QStringLiteral("002"), QStringLiteral("b"));
    const QString id = column(QStringLiteral("select F_ID from T_YJinfo where F_code = '002'")).value(0);
    RecordSaver::Request request = newSuggestion(QStringLiteral("001"), QStringLiteral("b2"));
    request.id = id.toLongLong();
    // No policy is set, so the default that renumbers new rows in takenCodeBecomesTheNextFree
    // applies here too. Still, both stored rows stay exactly as they were.
    const RecordSaver::Result r = RecordSaver(tdb.db()).save(request);
    QVERIFY(r.status == RecordSaver::Status::CodeTaken);
    QCOMPARE(column(QStringLiteral("select F_code || F_YZname from T_YJinfo order by F_code")),
             (QStringList{"001a", "002b"}));
}

// beforeWrite is called after the code check and before the row is written. The test expects a
// conflict on the unique index to make the saver start the attempt over: beforeWrite runs a second
// time, the code check now sees "001" as taken, and the row lands on "002".
void TestRecordSaver::uniqueIndexBackstopRetries()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    if (db::Dialect::of(tdb.db()).isSqlite())
        QSKIP("SQLite lets one writer in at a time: no other connection can insert between the check and the row");
    QSqlDatabase other = tdb.openAnotherConnection(QStringLiteral("other"));
    QVERIFY(other.isOpen());
    RecordSaver::Request request = newSuggestion(QStringLiteral("001"), QStringLiteral("mine"));
    int writes = 0;
    // A writer that takes no lock stores the code after the check passed.
    request.beforeWrite = [&writes, other](QSqlDatabase) {
        // Post-increment makes this true only on the first call, so the retry meets no second
        // conflict and the loop ends.
        if (writes++ == 0)
            addSuggestion(QStringLiteral("001"), QStringLiteral("theirs"), QString(), other);
    };
    const RecordSaver::Result r = RecordSaver(tdb.db()).save(request);
    QVERIFY2(r.status == RecordSaver::Status::Saved, qPrintable(r.error));
    QCOMPARE(writes, 2);
    QCOMPARE(r.code, QStringLiteral("002"));
    QCOMPARE(column(QStringLiteral("select F_code || F_YZname from T_YJinfo order by F_code")),
             (QStringList{"001theirs", "002mine"}));
}

void TestRecordSaver::failingDependentRollsBackTheRow()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    RecordSaver::Request request = newSuggestion(QStringLiteral("001"), QStringLiteral("new"));
    QVariant seenId;
    // Called with the new row's id once the row is written, on the saver's connection. Its own
    // update must be undone along with the insert.
    request.dependents = [&seenId](QSqlDatabase db, const QVariant &id, QString *error) {
        seenId = id;
        QSqlQuery q(db);
        q.exec(QStringLiteral("update T_YJinfo set F_YZname = 'changed'"));
        *error = QStringLiteral("refused");
        // Returning false, with *error filled in, is how a dependent reports failure; save then
        // returns Failed and the table count shows 0.
        return false;
    };
    const RecordSaver::Result r = RecordSaver(tdb.db()).save(request);
    QVERIFY(r.status == RecordSaver::Status::Failed);
    QVERIFY(!seenId.isNull());
    QCOMPARE(column(QStringLiteral("select count(*) from T_YJinfo")), QStringList{"0"});
    // The connection is usable again afterwards.
    QVERIFY(RecordSaver(tdb.db()).save(newSuggestion(QStringLiteral("001"), QStringLiteral("x"))).status
            == RecordSaver::Status::Saved);
}

void TestRecordSaver::rowDeletedMeanwhileIsNotSaved_data()
{
    QTest::addColumn<bool>("rightBeforeTheUpdate");
    // Another client deletes the row after the form loaded it.
    QTest::newRow("deleted before the save") << false;
    // The update itself finds nothing: a zero row count is no success.
    QTest::newRow("deleted right before the update") << true;
}

// The row is deleted either from another connection before save starts, or through beforeWrite on
// the saver's own connection inside the save. In both cases the update must report Gone, and the
// dependents must not run.
void TestRecordSaver::rowDeletedMeanwhileIsNotSaved()
{
    QFETCH(bool, rightBeforeTheUpdate);
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    addSuggestion(QStringLiteral("001"), QStringLiteral("a"));
    addSuggestion(QStringLiteral("002"), QStringLiteral("b"));
    const QString id = column(QStringLiteral("select F_ID from T_YJinfo where F_code = '002'")).value(0);
    // Takes the connection to delete on, so the same deletion can run on the second connection or,
    // through beforeWrite, inside the saver's transaction.
    auto deleteRow = [id](QSqlDatabase db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("delete from T_YJinfo where F_ID = :id"));
        q.bindValue(QStringLiteral(":id"), id.toLongLong());
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    };

    RecordSaver::Request request = newSuggestion(QStringLiteral("002"), QStringLiteral("b2"));
    request.id = id.toLongLong();
    bool dependentsRan = false;
    // The assignment yields true, so the hook would report success if it were ever called.
    request.dependents = [&dependentsRan](QSqlDatabase, const QVariant &, QString *) { return dependentsRan = true; };
    if (rightBeforeTheUpdate)
        request.beforeWrite = deleteRow;
    else
        deleteRow(tdb.openAnotherConnection(QStringLiteral("other")));

    const RecordSaver::Result r = RecordSaver(tdb.db()).save(request);
    QVERIFY(r.status == RecordSaver::Status::Gone);
    QVERIFY(!dependentsRan);
    // Nothing of the attempt stays: no row is added in the place of the
    // deleted one, and a delete inside the attempt is rolled back with it.
    QCOMPARE(column(QStringLiteral("select F_code || F_YZname from T_YJinfo order by F_code")),
             rightBeforeTheUpdate ? (QStringList{"001a", "002b"}) : (QStringList{"001a"}));
}

// remove on an existing id reports Saved. Repeating it finds no row and must report Gone, not
// Saved. A table argument with a condition appended must fail and leave row "002" in place, so the
// table name cannot simply be joined into the delete statement.
void TestRecordSaver::deleteOfARowDeletedMeanwhile()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    addSuggestion(QStringLiteral("001"), QStringLiteral("a"));
    addSuggestion(QStringLiteral("002"), QStringLiteral("b"));
    const qint64 id = column(QStringLiteral("select F_ID from T_YJinfo where F_code = '001'")).value(0).toLongLong();
    RecordSaver saver(tdb.db());
    QVERIFY(saver.remove(QStringLiteral("T_YJinfo"), id).status == RecordSaver::Status::Saved);
    QCOMPARE(column(QStringLiteral("select F_code from T_YJinfo")), QStringList{"002"});
    QVERIFY(saver.remove(QStringLiteral("T_YJinfo"), id).status == RecordSaver::Status::Gone);
    QVERIFY(saver.remove(QStringLiteral("T_YJinfo where 1=1 or F_ID"), id).status == RecordSaver::Status::Failed);
    QCOMPARE(column(QStringLiteral("select F_code from T_YJinfo")), QStringList{"002"});
}

// carryOver receives the stored record that the saver reads at save time. After the other
// connection renamed the row to "theirs", the hook sees "theirs", not what the form loaded. The
// request's values then overwrite it with "mine". A new row has no stored record, so the hook is
// not called.
void TestRecordSaver::carryOverSeesTheRowAsStoredNow()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    addSuggestion(QStringLiteral("001"), QStringLiteral("loaded"));
    const qint64 id = column(QStringLiteral("select F_ID from T_YJinfo")).value(0).toLongLong();
    // The form shows "loaded"; another client renames the row before the save.
    QSqlQuery other(tdb.openAnotherConnection(QStringLiteral("other")));
    QVERIFY(other.exec(QStringLiteral("update T_YJinfo set F_YZname = 'theirs'")));

    RecordSaver::Request request = newSuggestion(QStringLiteral("001"), QStringLiteral("mine"));
    request.id = id;
    QString seen;
    request.carryOver = [&seen](QSqlDatabase, const QSqlRecord &stored, QString *) {
        seen = stored.value(QStringLiteral("F_YZname")).toString();
        return true;
    };
    const RecordSaver::Result r = RecordSaver(tdb.db()).save(request);
    QVERIFY2(r.status == RecordSaver::Status::Saved, qPrintable(r.error));
    QCOMPARE(seen, QStringLiteral("theirs"));
    QCOMPARE(column(QStringLiteral("select F_YZname from T_YJinfo")), QStringList{"mine"});

    // A new row has nothing stored to carry over.
    bool ran = false;
    RecordSaver::Request added = newSuggestion(QStringLiteral("002"), QStringLiteral("new"));
    added.carryOver = [&ran](QSqlDatabase, const QSqlRecord &, QString *) { return ran = true; };
    QVERIFY(RecordSaver(tdb.db()).save(added).status == RecordSaver::Status::Saved);
    QVERIFY(!ran);
}

// After the saver has read the row, beforeWrite has the other connection try to rename it. The
// lock_timeout statement is PostgreSQL's, and it makes that update fail after 300 ms instead of
// waiting. The saver must still hold the row at that point, so the rename fails, carryOver saw
// "loaded", and the final name is "mine".
void TestRecordSaver::storedRowStaysLockedUntilTheEnd()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    if (db::Dialect::of(tdb.db()).isSqlite())
        QSKIP("SQLite's write lock keeps every other writer out of the whole save already");
    addSuggestion(QStringLiteral("001"), QStringLiteral("loaded"));
    const qint64 id = column(QStringLiteral("select F_ID from T_YJinfo")).value(0).toLongLong();
    QSqlDatabase other = tdb.openAnotherConnection(QStringLiteral("other"));
    QSqlQuery q(other);
    QVERIFY(q.exec(QStringLiteral("SET lock_timeout TO 300")));

    RecordSaver::Request request = newSuggestion(QStringLiteral("001"), QStringLiteral("mine"));
    request.id = id;
    // Starts true, so the test also fails if beforeWrite is never called.
    bool renamedBetween = true;
    // Once the save has read the row, another client's rename must wait for
    // it: else the dependents would carry a name that is no longer stored.
    request.beforeWrite = [&renamedBetween, other](QSqlDatabase) {
        QSqlQuery rename(other);
        renamedBetween = rename.exec(QStringLiteral("update T_YJinfo set F_YZname = 'theirs'"));
    };
    QString seen;
    request.carryOver = [&seen](QSqlDatabase, const QSqlRecord &stored, QString *) {
        seen = stored.value(QStringLiteral("F_YZname")).toString();
        return true;
    };
    const RecordSaver::Result r = RecordSaver(tdb.db()).save(request);
    QVERIFY2(r.status == RecordSaver::Status::Saved, qPrintable(r.error));
    QVERIFY(!renamedBetween);
    QCOMPARE(seen, QStringLiteral("loaded"));
    QCOMPARE(column(QStringLiteral("select F_YZname from T_YJinfo")), QStringList{"mine"});
}

// Columns give whether the operator is restricted, the operator's area list, the area written into
// F_XQname, whether an existing row is changed instead of added, and whether the save should
// succeed. The match is on the whole name, ignoring letter case and blanks around it; part of a
// name does not match. An empty area passes in every restricted case, even with an empty list,
// while a list of no areas refuses any named area.
void TestRecordSaver::areaMustBeOneOfTheOperators_data()
{
    QTest::addColumn<bool>("restricted");
    QTest::addColumn<QStringList>("areas");
    QTest::addColumn<QString>("area");
    QTest::addColumn<bool>("changesARow");
    QTest::addColumn<bool>("saved");
    const QStringList two{"阳光小区", "Park View"};
    QTest::newRow("unrestricted, any area") << false << QStringList() << "月亮小区" << false << true;
    QTest::newRow("unrestricted, changed row") << false << QStringList() << "月亮小区" << true << true;
    QTest::newRow("restricted, in the list") << true << two << "阳光小区" << false << true;
    QTest::newRow("restricted, other letter case") << true << two << "park view" << false << true;
    QTest::newRow("restricted, blanks around") << true << two << " Park View " << true << true;
    QTest::newRow("restricted, no area") << true << two << "" << false << true;
    QTest::newRow("restricted, outside") << true << two << "月亮小区" << false << false;
    QTest::newRow("restricted, outside, changed row") << true << two << "月亮小区" << true << false;
    QTest::newRow("restricted, part of a name") << true << two << "阳光" << false << false;
    QTest::newRow("restricted to none, no area") << true << QStringList() << "" << false << true;
    QTest::newRow("restricted to none, an area") << true << QStringList() << "阳光小区" << true << false;
}

// A refusal must carry areaOutOfScope, kind 0 and the area column, and must leave the stored row's
// name "old".
void TestRecordSaver::areaMustBeOneOfTheOperators()
{
    QFETCH(bool, restricted);
    QFETCH(QStringList, areas);
    QFETCH(QString, area);
    QFETCH(bool, changesARow);
    QFETCH(bool, saved);
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    addSuggestion(QStringLiteral("001"), QStringLiteral("old"));

    RecordSaver::Request request = newSuggestion(QStringLiteral("001"), QStringLiteral("new"));
    if (changesARow)
        request.id = column(QStringLiteral("select F_ID from T_YJinfo")).value(0).toLongLong();
    // The area is both stored and checked; areaColumn tells the saver which value in the request
    // to check against areaScope.
    request.values.append({QStringLiteral("F_XQname"), area});
    request.areaColumn = QStringLiteral("F_XQname");
    request.areaScope = restricted ? AreaScope::restrictedTo(areas) : AreaScope::unrestricted();
    const RecordSaver::Result r = RecordSaver(tdb.db()).save(request);
    if (saved) {
        QVERIFY2(r.status == RecordSaver::Status::Saved, qPrintable(r.error));
        QCOMPARE(column(QStringLiteral("select F_XQname from T_YJinfo where F_YZname = 'new'")), QStringList{area});
    } else {
        QVERIFY(r.status == RecordSaver::Status::Refused);
        QCOMPARE(r.refusal.message, WriteRefusals::areaOutOfScope());
        QCOMPARE(r.refusal.kind, 0);
        QCOMPARE(r.refusal.column, QStringLiteral("F_XQname"));
        QCOMPARE(column(QStringLiteral("select F_YZname from T_YJinfo")), QStringList{"old"});
    }
}

// A window hands over an area of the operator's for a row stored in another.
void TestRecordSaver::theStoredRowsAreaCountsToo()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    addSuggestion(QStringLiteral("001"), QStringLiteral("old"));
    QSqlQuery q(tdb.db());
    QVERIFY(q.exec(QStringLiteral("update T_YJinfo set F_XQname = '月亮小区'")));
    const QVariant id = column(QStringLiteral("select F_ID from T_YJinfo")).value(0).toLongLong();
    const AreaScope sunnyOnly = AreaScope::restrictedTo({QStringLiteral("阳光小区")});

    RecordSaver::Request request = newSuggestion(QStringLiteral("001"), QStringLiteral("new"));
    request.id = id;
    request.values.append({QStringLiteral("F_XQname"), QStringLiteral("阳光小区")});
    request.areaColumn = QStringLiteral("F_XQname");
    request.areaScope = sunnyOnly;
    // The stored row was moved to an area outside the scope, while the request names an area
    // inside it. The save is still refused, so the area already stored counts as well as the new
    // one.
    const RecordSaver::Result changed = RecordSaver(tdb.db()).save(request);
    QVERIFY(changed.status == RecordSaver::Status::Refused);
    QCOMPARE(changed.refusal.message, WriteRefusals::areaOutOfScope());

    // remove with the same scope is refused with a message of its own and deletes nothing; the
    // call without a scope then deletes the row.
    const RecordSaver::Result removed = RecordSaver(tdb.db()).remove(QStringLiteral("T_YJinfo"), id, sunnyOnly);
    QVERIFY2(removed.status == RecordSaver::Status::Refused, qPrintable(removed.error));
    QCOMPARE(removed.refusal.message, WriteRefusals::areaOutOfScopeOnDelete());
    QCOMPARE(column(QStringLiteral("select F_YZname from T_YJinfo")), QStringList{"old"});
    QVERIFY(RecordSaver(tdb.db()).remove(QStringLiteral("T_YJinfo"), id).status == RecordSaver::Status::Saved);
}

VEL_DB_TEST_MAIN(TestRecordSaver)
#include "tst_recordmanager_saver.moc"
