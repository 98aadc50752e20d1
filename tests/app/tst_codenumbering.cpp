/*
 * Tests how CodeNumbering proposes record codes and receipt numbers. nextAfter is checked as pure
 * string arithmetic through data rows. nextCode and nextBillNo are checked against tables that
 * insertCodes or a prepared query fills inside a TestDatabase built at the start of each test.
 * failuresReachTheCaller checks that bad tables, names and columns come back as a CodeProposal
 * that tests false and carries an error, instead of a code.
 */
#include "app/rules/codenumbering.h"

#include "dbtestmain.h"

#include <QSqlQuery>

// Proposals of record codes and receipt numbers: the arithmetic on its own,
// then the choice of the largest stored code in real tables.
class TestCodeNumbering : public QObject {
    Q_OBJECT
private slots:
    void nextAfter_data();
    void nextAfter();
    void nextCode_data();
    void nextCode();
    void nextCodeWithCondition();
    void nextBillNo_data();
    void nextBillNo();
    void failuresReachTheCaller();

private:
    static void insertCodes(const QString &table, const QStringList &codes);
};

// A failed QVERIFY here returns only from this helper. The calling test still reaches its proposal
// check, but it is already marked failed.
void TestCodeNumbering::insertCodes(const QString &table, const QStringList &codes)
{
    QSqlQuery q;
    // Only the table name is spliced into the SQL text, since names cannot be bound as parameters.
    // Each code goes in through the bound :code value.
    QVERIFY(q.prepare(QStringLiteral("insert into ") + table + QStringLiteral("(F_code) values(:code)")));
    for (const QString &code : codes) {
        // The "<null>" marker binds an invalid QVariant so a row can hold SQL NULL. Any other
        // entry, an empty string included, is bound as a string variant.
        q.bindValue(QStringLiteral(":code"), code == QLatin1String("<null>") ? QVariant() : QVariant(code));
        QVERIFY2(q.exec(), qPrintable(code));
    }
}

// largest is the biggest stored code, width is how many trailing characters form the counter, and
// an empty expected means no proposal can be made. Rows passing 8 or 0 as prefixLength split off
// that many leading characters instead of leaving the split to the width.
void TestCodeNumbering::nextAfter_data()
{
    QTest::addColumn<QString>("largest");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("prefixLength");
    QTest::addColumn<QString>("expected");

    // An empty largest yields 1 padded with zeros to the width, for example "001" for width 3.
    QTest::newRow("nothing stored") << QString() << 3 << -1 << QStringLiteral("001");
    QTest::newRow("nothing stored, width 8") << QString() << 8 << -1 << QStringLiteral("00000001");
    QTest::newRow("keeps leading zeros") << QStringLiteral("007") << 3 << -1 << QStringLiteral("008");
    QTest::newRow("carries") << QStringLiteral("009") << 3 << -1 << QStringLiteral("010");
    QTest::newRow("carries twice") << QStringLiteral("099") << 3 << -1 << QStringLiteral("100");
    // Nothing wraps around at the width: 999 + 1 widens to "1000", and later codes keep counting
    // from there.
    QTest::newRow("grows past 999") << QStringLiteral("999") << 3 << -1 << QStringLiteral("1000");
    QTest::newRow("after the growth") << QStringLiteral("1000") << 3 << -1 << QStringLiteral("1001");
    QTest::newRow("prefix kept") << QStringLiteral("FY005") << 3 << -1 << QStringLiteral("FY006");
    QTest::newRow("prefix kept on growth") << QStringLiteral("FY999") << 3 << -1 << QStringLiteral("FY1000");
    // The increment carries out of the tail into digits before it, so "1999" with width 3 gives
    // "2000" and "9999" gives "10000". In "X1999" the carry stops at the letter, giving "X2000".
    QTest::newRow("digits before the tail carry") << QStringLiteral("1999") << 3 << -1 << QStringLiteral("2000");
    QTest::newRow("carry lengthens the number") << QStringLiteral("9999") << 3 << -1 << QStringLiteral("10000");
    QTest::newRow("carry stops at a letter") << QStringLiteral("X1999") << 3 << -1 << QStringLiteral("X2000");
    // A code shorter than the width is counted as it stands and is not padded: "12" becomes "13".
    QTest::newRow("shorter than the width") << QStringLiteral("12") << 3 << -1 << QStringLiteral("13");
    QTest::newRow("shorter than the width, runs over") << QStringLiteral("99") << 3 << -1 << QStringLiteral("100");
    QTest::newRow("width 2 behind a letter") << QStringLiteral("A12") << 2 << -1 << QStringLiteral("A13");
    // With width 3, the last three characters of "A12" include a letter, so there is no number to
    // add to. With width 2 the tail is "12" and the result is "A13".
    QTest::newRow("letter in the tail") << QStringLiteral("A12") << 3 << -1 << QString();
    QTest::newRow("letter at the end") << QStringLiteral("A1B") << 3 << -1 << QString();
    // Only ASCII digits count, so a full-width digit in the tail blocks the proposal just as a
    // letter does.
    QTest::newRow("full-width digits are no digits") << QStringLiteral("00１") << 3 << -1 << QString();
    QTest::newRow("known prefix, serial 1000") << QStringLiteral("202401011000") << 3 << 8
                                               << QStringLiteral("202401011001");
    QTest::newRow("known prefix, serial 1999") << QStringLiteral("202401011999") << 3 << 8
                                               << QStringLiteral("202401012000");
    // This twenty-digit value is too long for a 64-bit integer. The expected "…899" to "…900"
    // carry shows the increment must work on the digits as text.
    QTest::newRow("longer than any integer") << QStringLiteral("12345678901234567899") << 3 << 0
                                             << QStringLiteral("12345678901234567900");
}

void TestCodeNumbering::nextAfter()
{
    QFETCH(QString, largest);
    QFETCH(int, width);
    QFETCH(int, prefixLength);
    QFETCH(QString, expected);
    QCOMPARE(CodeNumbering::nextAfter(largest, width, prefixLength), expected);
}

// The stored codes go into T_XQinfo. Rows check which stored code is taken as the largest before
// the increment.
void TestCodeNumbering::nextCode_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty table") << QStringList() << 3 << QStringLiteral("001");
    QTest::newRow("009") << QStringList{QStringLiteral("001"), QStringLiteral("009")} << 3 << QStringLiteral("010");
    QTest::newRow("999 grows") << QStringList{QStringLiteral("998"), QStringLiteral("999")} << 3
                               << QStringLiteral("1000");
    // The largest is chosen by numeric size, not by text order. "999" sorts after "1000" as text,
    // yet the result is "1001".
    QTest::newRow("1000 is larger than 999")
        << QStringList{QStringLiteral("999"), QStringLiteral("1000"), QStringLiteral("998")} << 3
        << QStringLiteral("1001");
    // Codes whose tail holds a letter are skipped rather than failing the proposal. If only such
    // codes exist, numbering starts again at "001".
    QTest::newRow("letter tail does not block")
        << QStringList{QStringLiteral("005"), QStringLiteral("A1B"), QStringLiteral("ZZZ")} << 3
        << QStringLiteral("006");
    QTest::newRow("only letter tails") << QStringList{QStringLiteral("A1B")} << 3 << QStringLiteral("001");
    QTest::newRow("width 2") << QStringList{QStringLiteral("A12")} << 2 << QStringLiteral("A13");
    QTest::newRow("too short a tail for width 3") << QStringList{QStringLiteral("A12")} << 3 << QStringLiteral("001");
    QTest::newRow("prefix kept") << QStringList{QStringLiteral("FY005")} << 3 << QStringLiteral("FY006");
    QTest::newRow("blank and null ignored")
        << QStringList{QString(), QStringLiteral("<null>"), QStringLiteral("003")} << 3 << QStringLiteral("004");
    QTest::newRow("width 8") << QStringList{QStringLiteral("00000041")} << 8 << QStringLiteral("00000042");
    QTest::newRow("width 6") << QStringList{QStringLiteral("000099"), QStringLiteral("000100")} << 6
                             << QStringLiteral("000101");
    QTest::newRow("digits only, shorter than the width") << QStringList{QStringLiteral("12")} << 3
                                                         << QStringLiteral("13");
    QTest::newRow("shorter codes, the longest counts")
        << QStringList{QStringLiteral("9"), QStringLiteral("12"), QStringLiteral("11")} << 3 << QStringLiteral("13");
    QTest::newRow("shorter code runs over") << QStringList{QStringLiteral("99")} << 3 << QStringLiteral("100");
    // A code that fills the width outranks a shorter one even when its number is smaller. "009"
    // beats "12" and gives "010", but "12" wins when the only other code is the skipped "A9".
    QTest::newRow("a full-width tail outranks a shorter code")
        << QStringList{QStringLiteral("12"), QStringLiteral("009")} << 3 << QStringLiteral("010");
    QTest::newRow("shorter code with a letter ignored")
        << QStringList{QStringLiteral("12"), QStringLiteral("A9")} << 3 << QStringLiteral("13");
    QTest::newRow("digits before the tail carry")
        << QStringList{QStringLiteral("1998"), QStringLiteral("1999")} << 3 << QStringLiteral("2000");
    QTest::newRow("prefix kept on a carry") << QStringList{QStringLiteral("FY1999")} << 3
                                            << QStringLiteral("FY2000");
}

void TestCodeNumbering::nextCode()
{
    QFETCH(QStringList, stored);
    QFETCH(int, width);
    QFETCH(QString, expected);
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    insertCodes(QStringLiteral("T_XQinfo"), stored);

    const CodeProposal p = CodeNumbering::nextCode(tdb.db(), QStringLiteral("T_XQinfo"), width);
    QVERIFY2(p.ok, qPrintable(p.error));
    QCOMPARE(p.code, expected);
}

// The condition limits which rows count. The east area holds 001 and 002, so it gets 003 even
// though the west area already holds 009.
void TestCodeNumbering::nextCodeWithCondition()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    QSqlQuery q;
    QVERIFY(q.prepare(QStringLiteral("insert into T_PJinfo(F_code, F_XQname) values(:code, :area)")));
    const QList<QPair<QString, QString>> rows = {
        {QStringLiteral("001"), QStringLiteral("东区")},
        {QStringLiteral("002"), QStringLiteral("东区")},
        {QStringLiteral("009"), QStringLiteral("西区")},
    };
    for (const auto &row : rows) {
        q.bindValue(QStringLiteral(":code"), row.first);
        q.bindValue(QStringLiteral(":area"), row.second);
        QVERIFY(q.exec());
    }
    const CodeProposal east = CodeNumbering::nextCode(tdb.db(), QStringLiteral("T_PJinfo"), 3,
                                                      QStringLiteral("F_code"), QStringLiteral("F_XQname = :area"),
                                                      {{QStringLiteral("area"), QStringLiteral("东区")}});
    QVERIFY2(east.ok, qPrintable(east.error));
    QCOMPARE(east.code, QStringLiteral("003"));

    // A value that looks like SQL stays a value.
    const CodeProposal none = CodeNumbering::nextCode(tdb.db(), QStringLiteral("T_PJinfo"), 3,
                                                      QStringLiteral("F_code"), QStringLiteral("F_XQname = :area"),
                                                      {{QStringLiteral(":area"), QStringLiteral("x' or '1'='1")}});
    QVERIFY2(none.ok, qPrintable(none.error));
    QCOMPARE(none.code, QStringLiteral("001"));
}

// The expected numbers are the prefix, then the day 20240101, then a serial of at least three
// digits. Only numbers of exactly that shape for that day count.
void TestCodeNumbering::nextBillNo_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("expected");

    QTest::newRow("day without payments")
        << QStringList{QStringLiteral("20231231999"), QStringLiteral("20240102005")} << QString()
        << QStringLiteral("20240101001");
    QTest::newRow("after 007") << QStringList{QStringLiteral("20240101001"), QStringLiteral("20240101007")}
                               << QString() << QStringLiteral("20240101008");
    // The serial grows past three digits, and "after 1999" expects 2000 even though "20240101999"
    // sorts after "202401011999" as text.
    QTest::newRow("after 999") << QStringList{QStringLiteral("20240101998"), QStringLiteral("20240101999")}
                               << QString() << QStringLiteral("202401011000");
    QTest::newRow("after 1000") << QStringList{QStringLiteral("20240101999"), QStringLiteral("202401011000")}
                                << QString() << QStringLiteral("202401011001");
    QTest::newRow("after 1999") << QStringList{QStringLiteral("202401011999"), QStringLiteral("20240101999")}
                                << QString() << QStringLiteral("202401012000");
    // Numbers from other days, "2024010199" with its two-digit serial and hand-typed text after
    // the day all fail the shape and are ignored.
    QTest::newRow("other days ignored")
        << QStringList{QStringLiteral("20240101003"), QStringLiteral("20240102009"), QStringLiteral("2024010199")}
        << QString() << QStringLiteral("20240101004");
    QTest::newRow("hand-typed text after the day ignored")
        << QStringList{QStringLiteral("20240101002"), QStringLiteral("20240101X999")} << QString()
        << QStringLiteral("20240101003");
    // With prefix "S", the unprefixed "20240101010" does not count, so the next serial is 005
    // after S…004.
    QTest::newRow("with a prefix") << QStringList{QStringLiteral("S20240101004"), QStringLiteral("20240101010")}
                                   << QStringLiteral("S") << QStringLiteral("S20240101005");
    // "_" and "%" match only themselves here, not as LIKE wildcards. X… and AB… numbers do not
    // count, and the day starts at 001.
    QTest::newRow("wildcards in the prefix match literally")
        << QStringList{QStringLiteral("X20240101050"), QStringLiteral("AB20240101060")} << QStringLiteral("_")
        << QStringLiteral("_20240101001");
    QTest::newRow("percent in the prefix") << QStringList{QStringLiteral("AB20240101060")} << QStringLiteral("%")
                                           << QStringLiteral("%20240101001");
}

void TestCodeNumbering::nextBillNo()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, prefix);
    QFETCH(QString, expected);
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    insertCodes(QStringLiteral("T_wyFKrec"), stored);

    const CodeProposal p = CodeNumbering::nextBillNo(tdb.db(), prefix, QDate(2024, 1, 1));
    QVERIFY2(p.ok, qPrintable(p.error));
    QCOMPARE(p.code, expected);
}

// Each failing call must test false. Where checked, the call must also leave the code empty and
// fill in the error.
void TestCodeNumbering::failuresReachTheCaller()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());

    const CodeProposal missing = CodeNumbering::nextCode(tdb.db(), QStringLiteral("T_noSuchTable"), 3);
    QVERIFY(!missing);
    QVERIFY(missing.code.isEmpty());
    QVERIFY(!missing.error.isEmpty());

    // A table name with a statement appended must come back as a failure.
    const CodeProposal injected = CodeNumbering::nextCode(tdb.db(), QStringLiteral("T_XQinfo; delete from sysInfo"), 3);
    QVERIFY(!injected);
    QVERIFY(!injected.error.isEmpty());

    const CodeProposal badColumn = CodeNumbering::nextCode(tdb.db(), QStringLiteral("T_XQinfo"), 3,
                                                           QStringLiteral("F_noSuchColumn"));
    QVERIFY(!badColumn);

    // The extra arguments pass 3 and a table name, so the bill-number path is also checked against
    // a missing table.
    const CodeProposal bill = CodeNumbering::nextBillNo(tdb.db(), QString(), QDate(2024, 1, 1), 3,
                                                        QStringLiteral("T_noSuchTable"));
    QVERIFY(!bill);
    QVERIFY(!bill.error.isEmpty());
}

VEL_DB_TEST_MAIN(TestCodeNumbering)
#include "tst_codenumbering.moc"
