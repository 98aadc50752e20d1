/*
 * Tests the small db helpers one at a time. Dialect's LIKE escaping is checked on a temporary
 * table, TransactionGuard's commit and rollback on a plain table, and BoundStatement's placeholder
 * numbering on text alone. ServerStatement is checked on PostgreSQL only, and DatabaseAdmin's
 * move-aside on a database created for the test. Every slot that touches the database builds its
 * own TestDatabase.
 */
#include "db/databaseadmin.h"
#include "db/dialect.h"
#include "db/preparedstatements.h"
#include "db/transactionguard.h"
#include "dbtestmain.h"

#include <QSqlError>
#include <QSqlQuery>

// The small database tools every feature relies on: literal LIKE matching,
// transactions that roll back unless committed, databases set aside.
class TestDbTools : public QObject {
    Q_OBJECT

private slots:
    void likeMatchesWildcardsLiterally_data();
    void likeMatchesWildcardsLiterally();
    void guardRollsBackUnlessCommitted();
    void placeholdersAreNumberedOutsideQuotes_data();
    void placeholdersAreNumberedOutsideQuotes();
    void aServerStatementReadsItsValues();
    void moveAsideKeepsTheOldDatabase();
};

void TestDbTools::likeMatchesWildcardsLiterally_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");
    // Each search term is stored next to a row that an unescaped wildcard would also match: 10%
    // would also find 100ff, and A_1 would also find AB1. A missing escape therefore shows up as
    // an extra row.
    QTest::newRow("percent") << "10%" << QStringList{"10%off"};
    QTest::newRow("underscore") << "A_1" << QStringList{"A_1"};
    QTest::newRow("backslash") << "a\\b" << QStringList{"a\\b"};
    QTest::newRow("quote") << "O'B" << QStringList{"O'Brien"};
    QTest::newRow("letter case") << "brien" << QStringList{"O'Brien"};
}

void TestDbTools::likeMatchesWildcardsLiterally()
{
    QFETCH(QString, search);
    QFETCH(QStringList, expected);
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    QSqlQuery q(tdb.db());
    // The letter case row needs a column that ignores case: a nocase collation on SQLite and
    // citext on PostgreSQL.
    QVERIFY(q.exec(QStringLiteral("create temp table likes (v %1)")
                       .arg(db::Dialect::of(tdb.db()).isSqlite() ? "text collate nocase" : "citext")));
    for (const char *v : {"10%off", "100ff", "A_1", "AB1", "a\\b", "axb", "O'Brien"}) {
        q.prepare(QStringLiteral("insert into likes (v) values (:v)"));
        q.bindValue(QStringLiteral(":v"), QString::fromUtf8(v));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    q.prepare(QStringLiteral("select v from likes where v like :p") + db::Dialect::likeEscape()
              + QStringLiteral(" order by v"));
    // The term is escaped and then wrapped in % so it matches anywhere. likeEscape(), appended to
    // the statement, declares the escape character that escapeLike inserted.
    q.bindValue(QStringLiteral(":p"), QLatin1Char('%') + db::Dialect::escapeLike(search) + QLatin1Char('%'));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QStringList found;
    while (q.next())
        found << q.value(0).toString();
    QCOMPARE(found, expected);
}

void TestDbTools::guardRollsBackUnlessCommitted()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    QSqlQuery q(tdb.db());
    QVERIFY(q.exec(QStringLiteral("create table guarded (v integer)")));
    {
        // This guard is never committed, so leaving the scope must roll back the insert of 1.
        db::TransactionGuard guard(tdb.db(), QStringLiteral("guarded"));
        QVERIFY2(guard.isActive(), qPrintable(guard.errorText()));
        QVERIFY(q.exec(QStringLiteral("insert into guarded (v) values (1)")));
    }
    {
        db::TransactionGuard guard(tdb.db());
        QVERIFY(q.exec(QStringLiteral("insert into guarded (v) values (2)")));
        QVERIFY(guard.commit());
    }
    QVERIFY(q.exec(QStringLiteral("select v from guarded")));
    QVERIFY(q.next());
    // Only the committed 2 survives, which shows that the first guard rolled back when it was
    // destroyed.
    QCOMPARE(q.value(0).toInt(), 2);
    QVERIFY(!q.next());
}

void TestDbTools::placeholdersAreNumberedOutsideQuotes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("numbered");
    QTest::addColumn<QStringList>("names");
    // A reused name keeps its first number, so the second :a becomes $1 again. The names list
    // holds each name once, in the order it was first seen.
    QTest::newRow("in order, a name used twice")
        << "select 1 where a = :a and b = :b or a = :a" << "select 1 where a = $1 and b = $2 or a = $1"
        << QStringList{":a", ":b"};
    // The :: of a cast is not read as a placeholder, so only :v is numbered.
    QTest::newRow("a cast") << "select :v::text" << "select $1::text" << QStringList{":v"};
    QTest::newRow("a time in a text") << "select '12:30' || :x" << "select '12:30' || $1" << QStringList{":x"};
    QTest::newRow("a doubled quote in a text") << "select 'it''s :no' || :yes" << "select 'it''s :no' || $1"
                                                << QStringList{":yes"};
    QTest::newRow("a quoted name") << "select \"a:b\" from t where c = :c" << "select \"a:b\" from t where c = $1"
                                   << QStringList{":c"};
    // A name runs on over letters, digits and underscores, so :a1_b is one placeholder. A colon
    // directly after a name character, as in x:y, starts none.
    QTest::newRow("names that run on") << "select :a1_b, x:y" << "select $1, x:y" << QStringList{":a1_b"};
}

void TestDbTools::placeholdersAreNumberedOutsideQuotes()
{
    QFETCH(QString, sql);
    QFETCH(QString, numbered);
    QFETCH(QStringList, names);
    QStringList found;
    // No values are bound. numbered() only rewrites the text and fills found with the names in the
    // order of their $ numbers.
    const BoundStatement statement{sql, {}};
    QCOMPARE(statement.numbered(&found), numbered);
    QCOMPARE(found, names);
}

void TestDbTools::aServerStatementReadsItsValues()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    if (TestDatabase::engine() != db::Engine::Postgres)
        QSKIP("statements prepared under a name of their own are a server's");
    // Prepared once, run twice with other values: a text with a colon, a
    // quote and a backslash in the values and a colon in the statement.
    const QString sql = QStringLiteral("select '12:30' || :a || :b::text || :a");
    // The second value carries a quote, a backslash and the text :a itself, all of which must
    // travel as data and never be substituted into the statement.
    for (const QString &value : {QStringLiteral("x"), QStringLiteral("it's \\ :a")}) {
        // :a is bound once although the statement uses it twice, and :b's integer 7 is turned into
        // text by the ::text cast.
        const db::ServerStatement statement(tdb.db(), {sql, {{QStringLiteral(":a"), value}, {QStringLiteral(":b"), 7}}});
        QVERIFY2(statement.isValid(), qPrintable(statement.errorText()));
        QSqlQuery q(tdb.db());
        // executeText() gives the statement text that runs the prepared statement with these
        // values, and it is executed as a plain query.
        QVERIFY2(q.exec(statement.executeText()), qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        // For the value x the result is 12:30 + x + 7 + x, which gives 12:30x7x.
        QCOMPARE(q.value(0).toString(), QStringLiteral("12:30") + value + QStringLiteral("7") + value);
    }
}

void TestDbTools::moveAsideKeepsTheOldDatabase()
{
    db::DbSettings s = TestDatabase::newDatabaseSettings(QStringLiteral("aside"));
    db::DatabaseAdmin admin(s);
    QString error;
    QVERIFY2(admin.createEmpty(&error), qPrintable(error));
    bool found = false;
    QVERIFY2(admin.exists(&found, &error), qPrintable(error));
    QVERIFY(found);
    QString oldName;
    // moveAside renames the database and reports the new name, after which the configured name no
    // longer exists.
    QVERIFY2(admin.moveAside(&oldName, &error), qPrintable(error));
    QVERIFY(admin.exists(&found, &error));
    QVERIFY(!found);
    db::DbSettings old = s;
    old.database = oldName;
    // Setting both the name and the file lets one settings object address the moved copy on either
    // engine.
    old.sqliteFile = oldName;
    QVERIFY(db::DatabaseAdmin(old).exists(&found, &error));
    QVERIFY(found);
    // Dropping the moved copy means it does not outlive the test.
    QVERIFY(db::DatabaseAdmin(old).drop(&error));
}

VEL_DB_TEST_MAIN(TestDbTools)
#include "tst_dbtools.moc"
