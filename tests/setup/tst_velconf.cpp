/*
 * Runs the velconf setup tool as a separate program, found through VELMORA_BIN_DIR, against a
 * Config.ini in a fresh temporary directory, and checks its exit code, its output and the file or
 * database it leaves behind. The tests expect 0 for success, 1 for a refused or failed action and
 * 2 for a usage error. init gives each test a new directory and its own database settings. cleanup
 * drops each database queued in m_toDrop, so a test must queue a database before any check that
 * could stop it. writeConfig writes the file and reads it back as the tool would, and setMarker
 * and marker write and read sysInfo.F_name so an old database can be told from a new one.
 */
#include "app/rules/appconfig.h"
#include "app/rules/passwordcodec.h"
#include "db/connection.h"
#include "db/databaseadmin.h"
#include "dbtestmain.h"
#include "setup/setupmessages.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

// The setup tool's command line, run as the real program against a Config.ini
// of its own: installing, testing, refusing to overwrite and moving aside,
// and writing the connection, with the password read from standard input.
class TestVelconf : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void installGivesAWorkingDatabase();
    void secondInstallRefusesAndKeepsTheData();
    void replaceMovesTheOldDatabaseAside();
    void blankDatabaseNameInstallsNothing();
    void testReportsWhyItFails();
    void configureWritesTheConnection();
    void passwordFromStandardInput_data();
    void passwordFromStandardInput();
    void passwordFromStandardInputReachesTheServer();
    void sslMode_data();
    void sslMode();
    void argumentsAndUsage_data();
    void argumentsAndUsage();

private:
    // exitCode stays -1 when the tool times out or crashes, so a check for 0, 1 or 2 fails in
    // those cases too.
    struct Result {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // Runs the tool with input on its standard input, which is then closed.
    Result velconf(const QStringList &arguments, const QByteArray &input = QByteArray());
    // Returns the raw bytes of Config.ini, or "<no file>" if it cannot be opened, so comparing
    // before and after shows a file that was changed or created.
    QByteArray configText();
    // Writes Config.ini for the engine under test, naming `database`.
    void writeConfig(const QString &database, const QByteArray &extra = QByteArray());
    // Reads Config.ini the way the setup tool does and turns it into connection settings; on
    // failure it only warns and returns default settings.
    db::DbSettings configuredSettings();
    // Writes marker into sysInfo.F_name and succeeds only if exactly one row changed.
    bool setMarker(const db::DbSettings &settings, const QString &marker);
    // Reads sysInfo.F_name back, or "<no database>" when the database cannot be opened or queried,
    // which is distinct from an empty name.
    QString marker(const db::DbSettings &settings);

    // Replaced in each init, so every test gets its own directory and the previous one is removed.
    QScopedPointer<QTemporaryDir> m_dir;
    QString m_configPath;
    db::DbSettings m_engine;            // server, login and a unique name
    // Databases to drop after the test; cleanup runs after failed tests as well, so these are
    // dropped either way.
    QList<db::DbSettings> m_toDrop;
};

void TestVelconf::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_configPath = m_dir->filePath(QStringLiteral("Config.ini"));
    m_engine = TestDatabase::newDatabaseSettings(QStringLiteral("conf"));
    m_toDrop.clear();
}

void TestVelconf::cleanup()
{
    // Drops each queued database; errors are not reported, so a queued database that was never
    // created does not fail the test.
    for (const db::DbSettings &s : std::as_const(m_toDrop))
        db::DatabaseAdmin(s).drop(nullptr);
    m_toDrop.clear();
}

TestVelconf::Result TestVelconf::velconf(const QStringList &arguments, const QByteArray &input)
{
    Result result;
    QProcess process;
    process.start(QDir(qEnvironmentVariable("VELMORA_BIN_DIR")).filePath(QStringLiteral("velconf")), arguments);
    // The input is written and then the channel is closed so the tool sees end of input; the
    // "nothing: refused" row relies on the tool getting end of input with no bytes at all.
    process.write(input);
    process.closeWriteChannel();
    // Waits up to 120000 ms (two minutes); on timeout the process is killed and reaped, and
    // exitCode stays -1.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("velconf did not finish: ") + process.errorString();
        return result;
    }
    // A crash counts as -1 rather than whatever exitCode() reports, so it can never pass as
    // success.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void TestVelconf::configureWritesTheConnection()
{
    // A file with a client key of its own, which configuring must keep.
    QFile f(m_configPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Config]\nCurOperName=张三\n");
    f.close();
    // Queued before install runs, so cleanup drops the database even if a later check fails.
    m_toDrop.append(m_engine);

    QStringList arguments{QStringLiteral("--configure"), QStringLiteral("--config"), m_configPath,
                          QStringLiteral("--database"), m_engine.database};
    // Postgres needs the real server login so the later install and test reach it; SQLite only
    // stores the password, which here has non-ASCII text, a blank and a semicolon to prove it
    // survives the round trip.
    if (m_engine.engine == db::Engine::Postgres) {
        arguments << QStringLiteral("--driver") << QStringLiteral("postgres") << QStringLiteral("--server")
                  << m_engine.host + QLatin1Char(':') + QString::number(m_engine.port) << QStringLiteral("--user")
                  << m_engine.user << QStringLiteral("--password") << m_engine.password;
    } else {
        arguments << QStringLiteral("--password") << QStringLiteral("密码 1;x");
    }
    Result r = velconf(arguments);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));

    AppConfig config(m_configPath, AppConfig::Program::Client);
    QVERIFY(config.load());
    QCOMPARE(config.curOperName(), QStringLiteral("张三"));
    QCOMPARE(config.database(), m_engine.database);
    // The file holds the password in encoded form, never as typed, yet password() decodes it back
    // to the given value.
    QVERIFY(config.storedPassword() != config.password());
    QCOMPARE(config.password(),
             m_engine.engine == db::Engine::Postgres ? m_engine.password : QStringLiteral("密码 1;x"));

    // The configured connection is the one install and test then use.
    const QStringList onConfig{QStringLiteral("--config"), m_configPath};
    r = velconf(QStringList{QStringLiteral("--install")} + onConfig);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    r = velconf(QStringList{QStringLiteral("--test")} + onConfig);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));

    // An unknown driver is a failed action (1), not a usage error.
    QCOMPARE(velconf({QStringLiteral("--configure"), QStringLiteral("--config"), m_configPath,
                      QStringLiteral("--driver"), QStringLiteral("oracle")})
                 .exitCode,
             1);
    // A connection option given with --test instead of --configure is a usage error (2).
    QCOMPARE(velconf({QStringLiteral("--test"), QStringLiteral("--user"), QStringLiteral("x")}).exitCode, 2);
}

QByteArray TestVelconf::configText()
{
    QFile f(m_configPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

void TestVelconf::passwordFromStandardInput_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("password");
    QTest::newRow("one line") << QByteArray("密码 1;x\n") << 0 << QStringLiteral("密码 1;x");
    QTest::newRow("no line end") << QByteArray("密码 1;x") << 0 << QStringLiteral("密码 1;x");
    QTest::newRow("windows line end") << QByteArray("secret\r\n") << 0 << QStringLiteral("secret");
    // As the setup window takes a password: blanks inside stay, around it they go.
    QTest::newRow("blanks around it are dropped") << QByteArray(" a b \n") << 0 << QStringLiteral("a b");
    QTest::newRow("only the first line") << QByteArray("first\nsecond\n") << 0 << QStringLiteral("first");
    QTest::newRow("empty line: empty password") << QByteArray("\n") << 0 << QString();
    // No input at all is refused with 1, and the password encoded earlier stays "old".
    QTest::newRow("nothing: refused") << QByteArray() << 1 << QStringLiteral("old");
}

void TestVelconf::passwordFromStandardInput()
{
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, password);
    QFile f(m_configPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Starts from an encoded "old" password so a refused run can be shown to leave the file
    // untouched.
    f.write("[DBConn]\npassword=" + SavePass(QStringLiteral("old")).toUtf8() + "\n");
    f.close();
    const QByteArray before = configText();

    const Result r = velconf({QStringLiteral("--configure"), QStringLiteral("--config"), m_configPath,
                              QStringLiteral("--database"), QStringLiteral("stdin"),
                              QStringLiteral("--password-stdin")},
                             input);
    QVERIFY2(r.exitCode == exitCode, qPrintable(r.err));
    // On refusal the file must stay byte for byte as it was.
    if (exitCode != 0)
        QCOMPARE(configText(), before);
    AppConfig config(m_configPath, AppConfig::Program::Client);
    QVERIFY(config.load());
    QCOMPARE(config.password(), password);
}

void TestVelconf::passwordFromStandardInputReachesTheServer()
{
    if (m_engine.engine != db::Engine::Postgres)
        QSKIP("an SQLite database has no password");
    m_toDrop.append(m_engine);
    const QStringList configure{QStringLiteral("--configure"), QStringLiteral("--config"), m_configPath,
                                QStringLiteral("--driver"), QStringLiteral("postgres"), QStringLiteral("--server"),
                                m_engine.host + QLatin1Char(':') + QString::number(m_engine.port),
                                QStringLiteral("--user"), m_engine.user, QStringLiteral("--database"),
                                m_engine.database, QStringLiteral("--password-stdin")};
    const QStringList onConfig{QStringLiteral("--config"), m_configPath};

    // The password goes in on standard input with a line end, which the tool strips.
    Result r = velconf(configure, m_engine.password.toUtf8() + "\n");
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    r = velconf(QStringList{QStringLiteral("--install")} + onConfig);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    r = velconf(QStringList{QStringLiteral("--test")} + onConfig);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));

    // Configuring with a wrong password still succeeds; only --test then finds that the server
    // refuses the login.
    r = velconf(configure, m_engine.password.toUtf8() + "-wrong\n");
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    r = velconf(QStringList{QStringLiteral("--test")} + onConfig);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(SetupMessages::kServerUnreachable), qPrintable(r.err));
}

void TestVelconf::sslMode_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stored");
    QTest::newRow("verify-full") << QStringLiteral("verify-full") << 0 << QStringLiteral("verify-full");
    QTest::newRow("upper case") << QStringLiteral("Require") << 0 << QStringLiteral("require");
    // Unknown values fail with 1 and leave the default "prefer" in place.
    QTest::newRow("unknown") << QStringLiteral("bogus") << 1 << QStringLiteral("prefer");
    // A value with an extra key=value after a blank is refused as a whole rather than cut at the
    // blank.
    QTest::newRow("another option hidden in it") << QStringLiteral("disable host=evil") << 1
                                                 << QStringLiteral("prefer");
}

void TestVelconf::sslMode()
{
    QFETCH(QString, given);
    QFETCH(int, exitCode);
    QFETCH(QString, stored);
    // Checked even while the file names SQLite, which keeps it for a later move to a server.
    const Result r = velconf({QStringLiteral("--configure"), QStringLiteral("--config"), m_configPath,
                              QStringLiteral("--sslmode"), given});
    QVERIFY2(r.exitCode == exitCode, qPrintable(r.err));
    // A refusal writes nothing, so no file is created; loading the missing file then still
    // succeeds and yields the default mode.
    if (exitCode != 0)
        QVERIFY(!QFile::exists(m_configPath));
    AppConfig config(m_configPath, AppConfig::Program::Client);
    QVERIFY(config.load());
    QCOMPARE(config.sslMode(), stored);
}

void TestVelconf::writeConfig(const QString &database, const QByteArray &extra)
{
    // For Postgres the server is written as host:port, e.g. host localhost and port 5432 give
    // "server=localhost:5432", and the password is encoded as the tool expects.
    QByteArray text = "[DBConn]\ndataBase=" + database.toUtf8() + "\n";
    if (m_engine.engine == db::Engine::Postgres) {
        text += "driver=postgres\nserver=" + m_engine.host.toUtf8() + ':' + QByteArray::number(m_engine.port)
                + "\nuser=" + m_engine.user.toUtf8() + "\npassword=" + SavePass(m_engine.password).toUtf8() + "\n";
    }
    text += extra;
    QFile f(m_configPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();

    // The settings are read back rather than taken from m_engine because the tool may fold the
    // name's case or derive a SQLite file path; a blank name is not queued, since it names nothing
    // to drop.
    db::DbSettings settings = configuredSettings();
    if (!settings.database.trimmed().isEmpty())
        m_toDrop.append(settings);
}

db::DbSettings TestVelconf::configuredSettings()
{
    AppConfig config(m_configPath, AppConfig::Program::SetupTool);
    db::DbSettings settings;
    if (!config.load() || !config.toDbSettings(&settings))
        qWarning("the test's own Config.ini cannot be read");
    return settings;
}

bool TestVelconf::setMarker(const db::DbSettings &settings, const QString &marker)
{
    // Both helpers use the same connection name and remove it before returning, so the next call
    // can open it again.
    const QString name = QStringLiteral("velconf_marker");
    bool ok = false;
    {
        if (db::openConnection(settings, name, nullptr)) {
            QSqlQuery q(QSqlDatabase::database(name, false));
            q.prepare(QStringLiteral("update sysInfo set F_name = :m"));
            q.bindValue(QStringLiteral(":m"), marker);
            ok = q.exec() && q.numRowsAffected() == 1;
        }
        QSqlDatabase::database(name, false).close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QString TestVelconf::marker(const db::DbSettings &settings)
{
    const QString name = QStringLiteral("velconf_marker");
    QString value = QStringLiteral("<no database>");
    {
        if (db::openConnection(settings, name, nullptr)) {
            QSqlQuery q(QSqlDatabase::database(name, false));
            if (q.exec(QStringLiteral("select F_name from sysInfo")) && q.next())
                value = q.value(0).toString();
        }
        QSqlDatabase::database(name, false).close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

void TestVelconf::installGivesAWorkingDatabase()
{
    // Mixed case as an operator types it: both engines fold it.
    writeConfig(m_engine.database.toUpper());
    const QStringList config{QStringLiteral("--config"), m_configPath};

    // Before install the database does not exist, so the test fails with 1.
    Result r = velconf(QStringList{QStringLiteral("--test")} + config);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(SetupMessages::kTestFailed), qPrintable(r.err));

    r = velconf(QStringList{QStringLiteral("--install")} + config);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(r.out.contains(SetupMessages::kCreated));

    r = velconf(QStringList{QStringLiteral("--test")} + config);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(r.out.contains(SetupMessages::kTestSucceeded));

    const db::DbSettings settings = configuredSettings();
    if (settings.engine == db::Engine::Sqlite)
        QCOMPARE(settings.sqliteFile, m_dir->filePath(QStringLiteral("data/") + m_engine.database.toLower() + ".db"));
    // The seeds know where the backups go.
    const QString name = QStringLiteral("velconf_check");
    {
        QVERIFY(db::openConnection(settings, name, nullptr));
        QSqlQuery q(QSqlDatabase::database(name, false));
        QVERIFY(q.exec(QStringLiteral("select F_BakPath from sysInfo")) && q.next());
        // Install seeds the backup folder as data/backup in the directory of Config.ini.
        QCOMPARE(q.value(0).toString(), m_dir->filePath(QStringLiteral("data/backup")));
        QSqlDatabase::database(name, false).close();
    }
    QSqlDatabase::removeDatabase(name);
}

void TestVelconf::secondInstallRefusesAndKeepsTheData()
{
    writeConfig(m_engine.database);
    const QStringList install{QStringLiteral("--install"), QStringLiteral("--config"), m_configPath};
    QCOMPARE(velconf(install).exitCode, 0);
    const db::DbSettings settings = configuredSettings();
    QVERIFY(setMarker(settings, QStringLiteral("first")));

    // A second install without --replace fails with 1, prints nothing on standard output and keeps
    // the marker.
    const Result r = velconf(install);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QLatin1String("exists already")), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    QCOMPARE(marker(settings), QStringLiteral("first"));
}

void TestVelconf::replaceMovesTheOldDatabaseAside()
{
    writeConfig(m_engine.database);
    QCOMPARE(velconf({QStringLiteral("--install"), QStringLiteral("--config"), m_configPath}).exitCode, 0);
    const db::DbSettings settings = configuredSettings();
    QVERIFY(setMarker(settings, QStringLiteral("old data")));

    const Result r = velconf({QStringLiteral("--install"), QStringLiteral("--replace"), QStringLiteral("--config"),
                              m_configPath});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // Captures the first non-blank token after "moved aside to": a file path for SQLite, a
    // database name for Postgres.
    const QRegularExpressionMatch moved = QRegularExpression(QStringLiteral("moved aside to (\\S+)")).match(r.out);
    QVERIFY2(moved.hasMatch(), qPrintable(r.out));

    db::DbSettings old = settings;
    if (old.engine == db::Engine::Sqlite)
        old.sqliteFile = moved.captured(1);
    else
        old.database = moved.captured(1);
    // The moved-aside copy is queued as well so cleanup drops it.
    m_toDrop.append(old);

    // The fresh database holds only the seed row, whose F_name is empty.
    QCOMPARE(marker(settings), QString());   // a new database with the seed row
    QCOMPARE(marker(old), QStringLiteral("old data"));
}

void TestVelconf::blankDatabaseNameInstallsNothing()
{
    // A name of blanks only: the tool must refuse it before creating anything, and writeConfig
    // does not queue it.
    writeConfig(QStringLiteral("   "));
    const Result r = velconf({QStringLiteral("--install"), QStringLiteral("--config"), m_configPath});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(SetupMessages::kEnterDatabaseName), qPrintable(r.err));
    // No data directory is created when install is refused.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("data"))));
}

void TestVelconf::testReportsWhyItFails()
{
    // SQLite has no login, so the only failure to report is a missing file.
    if (m_engine.engine == db::Engine::Sqlite) {
        writeConfig(m_engine.database);
        const Result r = velconf({QStringLiteral("--test"), QStringLiteral("--config"), m_configPath});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains(SetupMessages::kTestFailed));
        QVERIFY2(r.err.contains(QLatin1String("does not exist")), qPrintable(r.err));
        // Testing never creates the database.
        QVERIFY(!QFile::exists(configuredSettings().sqliteFile));
        return;
    }
    // A wrong password: the server refuses the login, and the tool says what
    // the server must allow.
    const QString wrong = SavePass(m_engine.password + QStringLiteral("-wrong"));
    writeConfig(m_engine.database, QByteArray());
    AppConfig config(m_configPath);
    QVERIFY(config.load());
    // Overwrites just the password in the file written above, leaving the other keys as they were.
    QVERIFY(config.ini().writeValue(QStringLiteral("DBconn"), QStringLiteral("password"), wrong));
    Result r = velconf({QStringLiteral("--test"), QStringLiteral("--config"), m_configPath});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(SetupMessages::kServerUnreachable), qPrintable(r.err));
    QVERIFY2(r.err.contains(QLatin1String("pg_hba.conf")), qPrintable(r.err));
    // The rule it suggests lets in this office's network over SSL, not the world.
    QVERIFY2(r.err.contains(QStringLiteral("hostssl  all  %1  127.0.0.1/32  scram-sha-256").arg(m_engine.user)),
             qPrintable(r.err));
    // The suggested rule never opens the server to every address.
    QVERIFY2(!r.err.contains(QLatin1String("0.0.0.0/0")), qPrintable(r.err));

    // The right password but no such database.
    QVERIFY(config.ini().writeValue(QStringLiteral("DBconn"), QStringLiteral("password"), SavePass(m_engine.password)));
    r = velconf({QStringLiteral("--test"), QStringLiteral("--config"), m_configPath});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(SetupMessages::kTestFailed), qPrintable(r.err));
}

void TestVelconf::argumentsAndUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Only --help succeeds; every other row is a usage error and exits with 2.
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0;
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")} << 2;
    QTest::newRow("replace alone") << QStringList{QStringLiteral("--replace")} << 2;
    QTest::newRow("install and test") << QStringList{QStringLiteral("--install"), QStringLiteral("--test")} << 2;
    QTest::newRow("password from input without configure")
        << QStringList{QStringLiteral("--test"), QStringLiteral("--password-stdin")} << 2;
    QTest::newRow("both forms of the password")
        << QStringList{QStringLiteral("--configure"), QStringLiteral("--password"), QStringLiteral("x"),
                       QStringLiteral("--password-stdin")}
        << 2;
}

void TestVelconf::argumentsAndUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    const Result r = velconf(arguments);
    QCOMPARE(r.exitCode, exitCode);
    // Usage text goes to standard output for --help and to standard error for a usage error.
    QVERIFY((exitCode == 0 ? r.out : r.err).contains(QLatin1String("Usage: velconf")));
    // A usage error creates nothing on disk.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("data"))));
}

VEL_DB_TEST_MAIN(TestVelconf)
#include "tst_velconf.moc"
