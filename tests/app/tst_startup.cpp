/*
 * Tests the client's start-up procedure in Startup, the splash window, and the sslmode parsing in
 * AppConfig. runStartup replaces Startup's hooks with closures that record into a Run: the status
 * lines, how many message boxes came before the splash closed, and the programs it would start.
 * Nothing is actually launched and no real splash is used. ScriptedMessages answers questions in
 * advance and records each message's text and kind for the checks. Each test works in a fresh
 * temporary folder. cleanup removes the shared connection and drops a server database only when a
 * test set m_needsCleanup.
 */
#include "app/rules/appconfig.h"
#include "app/rules/databasebuilder.h"
#include "app/rules/passwordcodec.h"
#include "app/splashwindow.h"
#include "app/rules/startup.h"
#include "db/databaseadmin.h"
#include "dbtestmain.h"
#include "scriptedmessages.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSqlQuery>
#include <QTemporaryDir>

// The client's start-up: reading Config.ini, connecting, creating the embedded
// database on the first start, and the two ways it ends when it cannot connect.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void blankDatabaseNameOffersSetupAtOnce_data();
    void blankDatabaseNameOffersSetupAtOnce();
    void unusableConfigWarnsAndEnds_data();
    void unusableConfigWarnsAndEnds();
    void failedConnectionOffersSetup();
    void missingFileBesideOtherDatabasesIsNotCreated();
    void connectsToTheConfiguredDatabase();
    void splashShowsItsStatusLine();
    void sslModeOfTheConfig_data();
    void sslModeOfTheConfig();

private:
    // messagesBeforeSplashClosed stays -1 if the splash was never closed. Tests expect 0, meaning
    // the splash goes before the first message box.
    struct Run {
        bool connected = false;
        QStringList statusLines;
        int messagesBeforeSplashClosed = -1;
        QList<QPair<QString, QStringList>> started;
    };
    // Runs the connection procedure on m_configPath, answering through messages.
    Run runStartup(ScriptedMessages &messages);
    // Overwrites Config.ini; a failed open fails the test but returns only from this helper.
    void writeConfig(const QByteArray &bytes);
    // The name is passed apart from the settings so a test can write it in another letter case.
    // Only the Postgres engine gets driver, server, user and password lines.
    static QByteArray connectionLines(const db::DbSettings &settings, const QString &databaseName);

    QScopedPointer<QTemporaryDir> m_dir;
    QString m_configPath;
    // Valid only while m_needsCleanup is true.
    db::DbSettings m_cleanup;
    bool m_needsCleanup = false;
};

namespace {
// Startup is told to use this name, so tests can look the connection up and cleanup can remove it.
const QString kConnection = QStringLiteral("startup_test");
}

void TestStartup::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_configPath = m_dir->filePath(QStringLiteral("Config.ini"));
    // Reset so a database dropped by a previous test's cleanup is not dropped again.
    m_needsCleanup = false;
}

void TestStartup::cleanup()
{
    QSqlDatabase::removeDatabase(kConnection);
    if (m_needsCleanup)
        db::DatabaseAdmin(m_cleanup).drop(nullptr);
    m_needsCleanup = false;
}

void TestStartup::writeConfig(const QByteArray &bytes)
{
    QFile f(m_configPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray TestStartup::connectionLines(const db::DbSettings &settings, const QString &databaseName)
{
    // The section is written here as [DBConn] and elsewhere as [DBconn]; both spellings are
    // expected to be read.
    QByteArray text = "[DBConn]\ndataBase=" + databaseName.toUtf8() + "\n";
    if (settings.engine == db::Engine::Postgres) {
        text += "driver=postgres\nserver=" + settings.host.toUtf8() + ':' + QByteArray::number(settings.port)
                + "\nuser=" + settings.user.toUtf8() + "\npassword=" + SavePass(settings.password).toUtf8()
                + "\n";
    }
    return text;
}

TestStartup::Run TestStartup::runStartup(ScriptedMessages &messages)
{
    Run run;
    Startup startup(m_configPath);
    startup.setConnectionName(kConnection);
    startup.setStatusLine([&run](const QString &text) { run.statusLines << text; });
    // Records how many messages ScriptedMessages had seen when Startup closed the splash.
    startup.setCloseSplash([&] { run.messagesBeforeSplashClosed = messages.count(); });
    startup.setStartProgram([&run](const QString &program, const QStringList &arguments) {
        run.started.append({program, arguments});
        // Returning true reports the start as successful without launching anything.
        return true;
    });
    run.connected = startup.connectDatabase();
    // A disagreement only warns and does not fail the test.
    if (run.connected != startup.isConnected())
        qWarning("isConnected() disagrees with the result");
    return run;
}

void TestStartup::blankDatabaseNameOffersSetupAtOnce_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("yes starts the setup tool") << int(AnswerYes);
    QTest::newRow("no starts nothing") << int(AnswerNo);
}

void TestStartup::blankDatabaseNameOffersSetupAtOnce()
{
    QFETCH(int, answer);
    // The server is an address that never answers: reaching for it would hang
    // for the connect timeout and then fail differently.
    writeConfig("[DBConn]\ndataBase=   \ndriver=postgres\nserver=192.0.2.1:5432\n");
    ScriptedMessages messages;
    // Queues the answer for the next question only.
    messages.answerNext(answer);
    const Run run = runStartup(messages);

    QVERIFY(!run.connected);
    QCOMPARE(messages.texts(), QStringList{Startup::kOfferSetup});
    QCOMPARE(messages.last().kind, int(MessQuestion));
    // The question comes after the splash closed and before "connecting" is shown, and no
    // connection is ever registered.
    QCOMPARE(run.messagesBeforeSplashClosed, 0);
    QVERIFY(!run.statusLines.contains(Startup::kConnecting));
    QVERIFY(!QSqlDatabase::contains(kConnection));
    if (answer == AnswerYes) {
        QCOMPARE(run.started.size(), 1);
        // The setup tool velconf is looked up beside the running executable and is given the same
        // Config.ini.
        QCOMPARE(run.started[0].first,
                 QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("velconf")));
        QCOMPARE(run.started[0].second, QStringList({QStringLiteral("--config"), m_configPath}));
    } else {
        QVERIFY(run.started.isEmpty());
    }
}

void TestStartup::unusableConfigWarnsAndEnds_data()
{
    QTest::addColumn<QByteArray>("contents");   // empty: Config.ini is a folder
    QTest::newRow("unreadable") << QByteArray();
    QTest::newRow("unknown driver") << QByteArray("[DBconn]\ndriver=mssql\n");
    QTest::newRow("server port not a number") << QByteArray("[DBconn]\ndriver=postgres\nserver=db:port\n");
    QTest::newRow("unknown sslmode") << QByteArray("[DBconn]\ndriver=postgres\nserver=db\nsslmode=requir\n");
}

void TestStartup::unusableConfigWarnsAndEnds()
{
    QFETCH(QByteArray, contents);
    // Making Config.ini a directory leaves nothing readable as a file.
    if (contents.isEmpty())
        QVERIFY(QDir().mkpath(m_configPath));
    else
        writeConfig(contents);
    ScriptedMessages messages;
    const Run run = runStartup(messages);

    QVERIFY(!run.connected);
    QCOMPARE(messages.texts(), QStringList{Startup::kConfigError});
    QCOMPARE(messages.last().kind, int(MessWarning));
    QCOMPARE(run.messagesBeforeSplashClosed, 0);
    QVERIFY(run.started.isEmpty());
    QVERIFY(!QSqlDatabase::contains(kConnection));
    // A config error ends start-up before the embedded data folder is made.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("data"))));
}

void TestStartup::failedConnectionOffersSetup()
{
    // Every question this test raises is answered No.
    ScriptedMessages messages(AnswerNo);
    const db::DbSettings missing = TestDatabase::newDatabaseSettings(QStringLiteral("missing"));
    if (TestDatabase::engine() == db::Engine::Sqlite) {
        // A file where the data folder should be: the database cannot be created.
        writeConfig(connectionLines(missing, missing.database));
        // A plain file named data takes the path where the data folder would be created.
        QFile blocker(m_dir->filePath(QStringLiteral("data")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else {
        writeConfig(connectionLines(missing, missing.database));
    }
    const Run run = runStartup(messages);

    QVERIFY(!run.connected);
    QCOMPARE(messages.texts(), QStringList{Startup::kOfferSetup});
    QCOMPARE(run.messagesBeforeSplashClosed, 0);
    QVERIFY(run.started.isEmpty());
    // The false argument looks the connection up without opening it; it may exist, but it must not
    // be open.
    QVERIFY(!QSqlDatabase::database(kConnection, false).isOpen());
    if (TestDatabase::engine() == db::Engine::Postgres) {
        // The client never creates a server database.
        bool found = true;
        // exists returns whether the check itself ran and reports the answer in found, which
        // starts true so a check that never writes it fails.
        QVERIFY(db::DatabaseAdmin(missing).exists(&found, nullptr));
        QVERIFY(!found);
    }
}

// A mistyped name or a moved file must not open a new, empty database with an
// admin without password: only an empty data folder is a first start.
void TestStartup::missingFileBesideOtherDatabasesIsNotCreated()
{
    if (TestDatabase::engine() == db::Engine::Postgres)
        QSKIP("the client never creates a server database; see failedConnectionOffersSetup");
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("data")));
    {
        // The empty estate.db makes the data folder non-empty, so it is no longer a first start.
        QFile other(m_dir->filePath(QStringLiteral("data/estate.db")));
        QVERIFY(other.open(QIODevice::WriteOnly));
    }
    // The name is close to the existing file's name; start-up must offer setup and create no
    // data/estat.db.
    writeConfig("[DBConn]\ndataBase=estat\n");
    ScriptedMessages messages(AnswerNo);
    const Run run = runStartup(messages);

    QVERIFY(!run.connected);
    QCOMPARE(messages.texts(), QStringList{Startup::kOfferSetup});
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("data/estat.db"))));
}

void TestStartup::connectsToTheConfiguredDatabase()
{
    ScriptedMessages messages;
    QString expectedName;
    if (TestDatabase::engine() == db::Engine::Sqlite) {
        // No Config.ini at all: the defaults lead to an embedded database that
        // the first start creates.
        expectedName = QStringLiteral("wstlHBS");
    } else {
        m_cleanup = TestDatabase::newDatabaseSettings(QStringLiteral("conn"));
        QString error;
        // An installed database: an empty one would get the setup question.
        QVERIFY2(DatabaseBuilder::create(m_cleanup, QString(), &error), qPrintable(error));
        m_needsCleanup = true;
        // Names are compared without regard to case, as the server did.
        expectedName = m_cleanup.database.toUpper();
        writeConfig(connectionLines(m_cleanup, expectedName));
    }

    Run run = runStartup(messages);
    QVERIFY(run.connected);
    // Exactly these two lines, in this order, and no others.
    QCOMPARE(run.statusLines, QStringList({Startup::kConnecting, Startup::kConnected}));
    QVERIFY(QSqlDatabase::database(kConnection, false).isOpen());

    if (TestDatabase::engine() == db::Engine::Postgres) {
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(QLatin1Char('\n'))));
        return;
    }
    // The very first start says once that it made a new database, after the
    // splash has gone so that the message is seen.
    const QString file = m_dir->filePath(QStringLiteral("data/wstlhbs.db"));
    QVERIFY(QFile::exists(file));
    QCOMPARE(messages.texts(), QStringList{Startup::kCreatedDatabase.arg(file)});
    QCOMPARE(messages.last().kind, int(MessInformation));
    QCOMPARE(run.messagesBeforeSplashClosed, 0);
    {
        QSqlQuery q(QSqlDatabase::database(kConnection, false));
        QVERIFY(q.exec(QStringLiteral("select F_BakPath from sysInfo")) && q.next());
        // The new database records its backup folder as data/backup beside the database file.
        QCOMPARE(q.value(0).toString(), m_dir->filePath(QStringLiteral("data/backup")));
        // Exactly one operator named admin is created.
        QVERIFY(q.exec(QStringLiteral("select count(*) from OperList where F_Name = 'admin'")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        // A mark that shows whether the second start keeps the database.
        QVERIFY(q.exec(QStringLiteral("update sysInfo set F_name = 'kept'")));
    }
    // Closed and removed so the second start opens the connection again under the same name.
    QSqlDatabase::database(kConnection, false).close();
    QSqlDatabase::removeDatabase(kConnection);

    ScriptedMessages again;
    run = runStartup(again);
    QVERIFY(run.connected);
    // The second start shows no message, and the mark read below proves the database was kept
    // rather than made anew.
    QVERIFY(again.texts().isEmpty());
    QSqlQuery q(QSqlDatabase::database(kConnection, false));
    QVERIFY(q.exec(QStringLiteral("select F_name from sysInfo")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("kept"));
}

void TestStartup::splashShowsItsStatusLine()
{
    TfrmSplash splash;
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    auto *label = splash.findChild<QLabel *>(QStringLiteral("Label1"));
    QVERIFY(label);
    // The status label is found by its object name and shows the starting text before any status
    // is set.
    QCOMPARE(label->text(), Startup::kStarting);
    splash.show();
    // Waiting for exposure requires a platform that actually shows windows.
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    splash.setStatus(Startup::kConnecting);
    // setStatus changes the label text at once, without waiting for an event loop.
    QCOMPARE(label->text(), Startup::kConnecting);
    QVERIFY(!splash.grab().isNull());
}

void TestStartup::sslModeOfTheConfig_data()
{
    QTest::addColumn<QByteArray>("line");     // the sslmode line of [DBconn], if any
    QTest::addColumn<QString>("mode");        // empty: refused
    // No sslmode line and an empty value both give the default, prefer.
    QTest::newRow("absent") << QByteArray() << QStringLiteral("prefer");
    QTest::newRow("empty") << QByteArray("sslmode=\n") << QStringLiteral("prefer");
    QTest::newRow("require") << QByteArray("sslmode=require\n") << QStringLiteral("require");
    // The value is trimmed and lowered before it is checked, so " Verify-Full " becomes
    // verify-full.
    QTest::newRow("other letter case, blanks") << QByteArray("sslmode= Verify-Full \n")
                                               << QStringLiteral("verify-full");
    QTest::newRow("misspelt") << QByteArray("sslmode=requir\n") << QString();
    // A value holding a space is refused as a whole, so it cannot carry a further connection
    // option.
    QTest::newRow("another option behind it") << QByteArray("sslmode=disable keepalives=0\n") << QString();
}

void TestStartup::sslModeOfTheConfig()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, mode);
    writeConfig("[DBconn]\ndataBase=x\ndriver=postgres\nserver=db\n" + line);
    AppConfig config(m_configPath);
    QVERIFY(config.load());
    db::DbSettings settings;
    QString error;
    const bool ok = config.toDbSettings(&settings, &error);
    if (mode.isEmpty()) {
        QVERIFY(!ok);
        QVERIFY2(error.startsWith(QStringLiteral("unknown sslmode \"")), qPrintable(error));
        // The error quotes the value after the first '=', trimmed and lowered: for the last row
        // that is the whole text "disable keepalives=0".
        QVERIFY2(error.contains(QString::fromUtf8(line).section(QLatin1Char('='), 1).trimmed().toLower()),
                 qPrintable(error));
    } else {
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(settings.sslMode, mode);
    }
}

VEL_DB_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
