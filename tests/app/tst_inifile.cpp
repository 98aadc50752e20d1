/*
 * Tests Config.ini handling shared by the client and the setup tool: IniFile finds sections and
 * keys whatever their case, rewrites single values while keeping the rest of the file byte for
 * byte, and reads legacy code-page files, turning them into UTF-8 on write. AppConfig layers
 * per-program defaults, the encoded password, owner-only saving, server-string parsing, conversion
 * to database settings and --config lookup on top of it. Each test runs in a fresh temporary
 * directory made by init, and writeFile puts exact bytes at m_path before the object under test
 * opens it.
 */
#include "app/rules/appconfig.h"
#include "app/rules/inifile.h"
#include "app/rules/passwordcodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Config.ini as both programs read and write it.
class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    // Creates a new temporary directory for each test so files from one test never reach the next;
    // if it cannot be made the test does not run.
    void init();

    void findsKeysWithoutRegardToCase_data();
    void findsKeysWithoutRegardToCase();
    void clientReadsWhatTheSetupToolWrote();
    void defaultsOfAMissingFile();
    void writingAKeyKeepsTheRest_data();
    void writingAKeyKeepsTheRest();
    void readsLegacyCodePageFile();
    void savedFileIsUtf8AndOwnerOnly();
    void unreadableFileIsAnError();
    void serverValues_data();
    void serverValues();
    void connectionSettings_data();
    void connectionSettings();
    void configLocationFromArguments();

private:
    // Writes exactly the given bytes to m_path, truncating any earlier file, and returns the path;
    // a failed or short write stops the whole run through qFatal rather than failing one check.
    QString writeFile(const QByteArray &bytes);
    // Config.ini inside the current temporary directory; nothing exists there until writeFile or a
    // save creates it, which defaultsOfAMissingFile relies on.
    QString m_path;
    // Held in a scoped pointer so init can replace it; reset deletes the previous directory
    // together with its contents.
    QScopedPointer<QTemporaryDir> m_dir;
};

namespace {

// Config.ini as the setup tool writes it, on Windows line ends.
const QByteArray kSetupToolFile = "[DBConn]\r\n"
                                  "dataBase=PropDB\r\n"
                                  "server=(Local)\r\n"
                                  "password=x1y6z3w7q\r\n"
                                  "[config]\r\n"
                                  "user=Acme\r\n"
                                  "ibak=2\r\n";

// Returns an empty array when the file cannot be opened, so a missing file shows up as a failed
// comparison.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

void TestIniFile::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("Config.ini"));
}

QString TestIniFile::writeFile(const QByteArray &bytes)
{
    QFile f(m_path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(m_path));
    return m_path;
}

void TestIniFile::findsKeysWithoutRegardToCase_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // Lookups match section and key names regardless of case in either direction; a missing key or
    // missing section yields the supplied default, here -.
    QTest::newRow("client spelling") << "DBconn" << "Database" << "PropDB";
    QTest::newRow("tool spelling") << "DBConn" << "dataBase" << "PropDB";
    QTest::newRow("upper case") << "DBCONN" << "SERVER" << "(Local)";
    QTest::newRow("Config is config") << "Config" << "USER" << "Acme";
    QTest::newRow("missing key") << "DBconn" << "driver" << "-";
    QTest::newRow("missing section") << "setup" << "MainApp" << "-";
}

void TestIniFile::findsKeysWithoutRegardToCase()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // The file has CRLF line ends, so these values must come back without the carriage return.
    IniFile ini(writeFile(kSetupToolFile));
    QVERIFY(ini.load());
    QCOMPARE(ini.value(section, key, QStringLiteral("-")), expected);
}

void TestIniFile::clientReadsWhatTheSetupToolWrote()
{
    // The client reads the tool's key spellings: user gives the organisation, ibak the backup
    // mode, and the stored password comes back through the password codec as the expected plain
    // text.
    AppConfig client(writeFile(kSetupToolFile), AppConfig::Program::Client);
    QVERIFY(client.load());
    QCOMPARE(client.database(), QStringLiteral("PropDB"));
    QCOMPARE(client.server(), QStringLiteral("(Local)"));
    QCOMPARE(client.password(), QStringLiteral("sa"));
    QCOMPARE(client.organisation(), QStringLiteral("Acme"));
    QCOMPARE(client.autoBackupMode(), 2);
}

void TestIniFile::defaultsOfAMissingFile()
{
    // Both programs load a file that does not exist without error and fall back to their own
    // defaults.
    AppConfig client(m_path, AppConfig::Program::Client);
    AppConfig tool(m_path, AppConfig::Program::SetupTool);
    QVERIFY(client.load());
    QVERIFY(tool.load());
    // The two programs' default database names differ only in letter case.
    QCOMPARE(client.database(), QStringLiteral("wstlHBS"));
    QCOMPARE(tool.database(), QStringLiteral("wsTLhbs"));
    QCOMPARE(client.server(), QStringLiteral("(Local)"));
    QCOMPARE(client.password(), QString());
    QCOMPARE(client.driver(), QStringLiteral("sqlite"));
    QCOMPARE(client.user(), QStringLiteral("sa"));
    QCOMPARE(client.autoBackupMode(), 0);
    QCOMPARE(client.curOperName(), QString());
    QCOMPARE(tool.mainApp(), QStringLiteral("Velmora.exe"));
    QCOMPARE(tool.file1(), QStringLiteral("vuROzedData.MDF"));
    QCOMPARE(tool.file2(), QStringLiteral("vuROzedLog.LDF"));
    // The two programs' default names meet in one SQLite file.
    QCOMPARE(client.sqliteFile(), tool.sqliteFile());
    // Both resolve to the lower-cased data/wstlhbs.db in the folder of Config.ini, not the working
    // directory.
    QCOMPARE(client.sqliteFile(), m_dir->filePath(QStringLiteral("data/wstlhbs.db")));
    // Loading defaults writes nothing to disk.
    QVERIFY(!QFile::exists(m_path));
}

void TestIniFile::writingAKeyKeepsTheRest_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // Comments, spaces around =, blank lines and three sections show that a write touches only the
    // one line it changes.
    const QByteArray file = "; settings of the office PC\n"
                            "[DBConn]\n"
                            "dataBase = PropDB\n"
                            "server=(Local)\n"
                            "\n"
                            "# the client's own\n"
                            "[Config]\n"
                            "CurOperName=admin\n"
                            "\n"
                            "[setup]\n"
                            "MainApp=Velmora.exe\n";
    // The key is found regardless of case but keeps the file's spelling; the rewritten line drops
    // the spaces around =.
    QTest::newRow("change a key, spelled as the file does not")
        << file << "DBconn" << "Database" << "Other"
        << QByteArray(file).replace("dataBase = PropDB", "dataBase=Other");
    // A new key goes after the last key of its section, ahead of the blank line before the next
    // section.
    QTest::newRow("new key goes to the end of its section")
        << file << "config" << "ibak" << "1"
        << QByteArray(file).replace("CurOperName=admin\n", "CurOperName=admin\nibak=1\n");
    // A missing section is appended after a blank line, spelled as the caller gave it.
    QTest::newRow("new section goes to the end")
        << file << "Extra" << "k" << "v" << file + "\n[Extra]\nk=v\n";
    // CRLF line ends, an unterminated last line and a byte order mark all survive the rewrite as
    // they were.
    QTest::newRow("windows line ends stay")
        << kSetupToolFile << "DBconn" << "server" << "db1:5433"
        << QByteArray(kSetupToolFile).replace("server=(Local)", "server=db1:5433");
    QTest::newRow("no final line end stays so")
        << QByteArray("[a]\nx=1\ny=2") << "A" << "X" << "3" << QByteArray("[a]\nx=3\ny=2");
    QTest::newRow("byte order mark stays")
        << QByteArray("\xEF\xBB\xBF[a]\nx=1\n") << "a" << "x" << "2" << QByteArray("\xEF\xBB\xBF[a]\nx=2\n");
    // An empty file receives the section in the caller's spelling and a terminated key line.
    QTest::newRow("empty file")
        << QByteArray() << "DBconn" << "driver" << "postgres" << QByteArray("[DBconn]\ndriver=postgres\n");
}

void TestIniFile::writingAKeyKeepsTheRest()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    IniFile ini(writeFile(before));
    QString error;
    // writeValue runs without a prior load, so it reads the file itself; its error text is shown
    // if it fails.
    QVERIFY2(ini.writeValue(section, key, value, &error), qPrintable(error));
    QCOMPARE(readAll(m_path), after);
}

void TestIniFile::readsLegacyCodePageFile()
{
    // [config] user=测试公司, saved by an older version in the Chinese code page.
    const QByteArray legacy = QByteArray("[config]\r\nuser=") + QByteArray::fromHex("b2e2cad4b9abcbbe")
                              + QByteArray("\r\n[DBConn]\r\ndataBase=PropDB\r\n");
    // load must recognise the legacy code page and report it through wasLegacyEncoding.
    IniFile ini(writeFile(legacy));
    QVERIFY(ini.load());
    QVERIFY(ini.wasLegacyEncoding());
    QCOMPARE(ini.value(QStringLiteral("Config"), QStringLiteral("user")), QStringLiteral("测试公司"));

    // Writing another key turns the whole file into UTF-8.
    QVERIFY(ini.writeValue(QStringLiteral("DBconn"), QStringLiteral("server"), QStringLiteral("(Local)")));
    const QByteArray written = readAll(m_path);
    QVERIFY(written.contains(QStringLiteral("user=测试公司").toUtf8()));
    IniFile again(m_path);
    QVERIFY(again.load());
    QVERIFY(!again.wasLegacyEncoding());
    QCOMPARE(again.value(QStringLiteral("config"), QStringLiteral("user")), QStringLiteral("测试公司"));
    QCOMPARE(again.value(QStringLiteral("dbconn"), QStringLiteral("database")), QStringLiteral("PropDB"));
}

void TestIniFile::savedFileIsUtf8AndOwnerOnly()
{
    writeFile(kSetupToolFile);
    // The file first gets group and other read rights, so the check below shows that saving
    // narrows them to the owner.
    QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                              | QFile::ReadOther | QFile::ReadUser | QFile::WriteUser));
    AppConfig tool(m_path, AppConfig::Program::SetupTool);
    QString error;
    // saveConnection takes organisation, database, server and password; the padded database name
    // is read back as NewDB.
    QVERIFY2(tool.saveConnection(QStringLiteral("物业公司"), QStringLiteral(" NewDB "), QStringLiteral("."),
                                 QStringLiteral("中文密码"), &error),
             qPrintable(error));
    // Keeps only the nine owner, group and other bits so nothing else takes part in the
    // comparison.
    const QFile::Permissions mode = QFile::permissions(m_path)
                                    & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                       | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                       | QFile::WriteOther | QFile::ExeOther);
    QCOMPARE(mode, QFile::ReadOwner | QFile::WriteOwner);

    const QByteArray bytes = readAll(m_path);
    QVERIFY(bytes.contains(QStringLiteral("user=物业公司").toUtf8()));
    // The password must not appear as plain text in the file, yet the client reads it back through
    // the codec.
    QVERIFY(!bytes.contains("中文密码"));
    AppConfig client(m_path, AppConfig::Program::Client);
    QVERIFY(client.load());
    QCOMPARE(client.database(), QStringLiteral("NewDB"));
    QCOMPARE(client.password(), QStringLiteral("中文密码"));
    QCOMPARE(client.server(), QStringLiteral("."));
    // The section keeps the spelling it had, and no second one appears.
    QCOMPARE(client.ini().sections(), QStringList({QStringLiteral("DBConn"), QStringLiteral("config")}));
}

void TestIniFile::unreadableFileIsAnError()
{
    // A directory at the file's path makes it unreadable, and load must fail with a message rather
    // than fall back to defaults.
    QVERIFY(QDir().mkpath(m_path));
    AppConfig config(m_path);
    QString error;
    QVERIFY(!config.load(&error));
    QVERIFY(!error.isEmpty());
}

void TestIniFile::serverValues_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    // (Local) in any case and . mean localhost; without a port 5432 is used, a colon adds an
    // explicit port, brackets enclose an IPv6 host, and a non-numeric or out-of-range port is
    // rejected.
    QTest::newRow("(Local)") << "(Local)" << true << "localhost" << 5432;
    QTest::newRow("(local) lower case") << "(local)" << true << "localhost" << 5432;
    QTest::newRow("dot") << "." << true << "localhost" << 5432;
    QTest::newRow("host") << "db.office" << true << "db.office" << 5432;
    QTest::newRow("host and port") << "10.0.0.5:6543" << true << "10.0.0.5" << 6543;
    QTest::newRow("local with port") << "(Local):5433" << true << "localhost" << 5433;
    QTest::newRow("ipv6 with port") << "[::1]:5433" << true << "::1" << 5433;
    QTest::newRow("port not a number") << "db:abc" << false << "" << 0;
    QTest::newRow("port out of range") << "db:70000" << false << "" << 0;
}

void TestIniFile::serverValues()
{
    QFETCH(QString, server);
    QFETCH(bool, valid);
    QFETCH(QString, host);
    QFETCH(int, port);
    QString gotHost;
    int gotPort = 0;
    QCOMPARE(AppConfig::parseServer(server, &gotHost, &gotPort), valid);
    // Host and port are compared only when parsing succeeds, since rows for rejected values give
    // no expected host or port.
    if (valid) {
        QCOMPARE(gotHost, host);
        QCOMPARE(gotPort, port);
    }
}

void TestIniFile::connectionSettings_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("sqliteFile");   // relative to the folder of Config.ini
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("user");

    const int sqlite = int(db::Engine::Sqlite);
    const int postgres = int(db::Engine::Postgres);
    // Without a driver the engine is SQLite and the file is data/ plus the lower-cased database
    // name plus .db; the user defaults to sa.
    QTest::newRow("sqlite by default") << QByteArray("[DBConn]\ndataBase=PropDB\n") << true << sqlite
                                       << "data/propdb.db" << "" << "sa";
    // Section and driver names match regardless of case; the Postgres host comes from server with
    // its port split off.
    QTest::newRow("postgres") << QByteArray("[dbconn]\nDRIVER=Postgres\nserver=db:5433\nuser=office\n")
                              << true << postgres << "" << "db" << "office";
    // An unknown driver or a port that does not parse makes conversion fail with an error message.
    QTest::newRow("unknown driver") << QByteArray("[DBconn]\ndriver=mssql\n") << false << 0 << "" << "" << "";
    QTest::newRow("bad port") << QByteArray("[DBconn]\ndriver=postgres\nserver=db:x\n") << false << 0 << ""
                              << "" << "";
    // A database name climbing out of the data folder is still valid SQLite, but no SQLite file
    // path is produced.
    QTest::newRow("database name that leaves the data folder")
        << QByteArray("[DBconn]\nDatabase=../../elsewhere\n") << true << sqlite << "" << "" << "sa";
}

void TestIniFile::connectionSettings()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, valid);
    QFETCH(int, engine);
    QFETCH(QString, sqliteFile);
    QFETCH(QString, host);
    QFETCH(QString, user);
    // The password line is appended after each row's text; every row has only the DBConn section,
    // so the key lands there, and every valid row expects the same decoded password.
    AppConfig config(writeFile(file + "password=x1y6z3w7q\n"));
    QVERIFY(config.load());
    db::DbSettings settings;
    QString error;
    QCOMPARE(config.toDbSettings(&settings, &error), valid);
    if (!valid) {
        QVERIFY(!error.isEmpty());
        return;
    }
    QCOMPARE(int(settings.engine), engine);
    // An empty expectation means a null path; otherwise it is resolved against the temporary
    // folder holding Config.ini.
    QCOMPARE(settings.sqliteFile, sqliteFile.isEmpty() ? QString() : m_dir->filePath(sqliteFile));
    // Host matters only for Postgres, so it is compared just then.
    if (settings.engine == db::Engine::Postgres)
        QCOMPARE(settings.host, host);
    QCOMPARE(settings.user, user);
    QCOMPARE(settings.password, QStringLiteral("sa"));
}

void TestIniFile::configLocationFromArguments()
{
    const QString given = m_dir->filePath(QStringLiteral("elsewhere/Config.ini"));
    // Both --config path and --config=path forms are accepted; with no option the file is
    // Config.ini in the application's own folder.
    QCOMPARE(AppConfig::locate({QStringLiteral("velmora"), QStringLiteral("--config"), given}), given);
    QCOMPARE(AppConfig::locate({QStringLiteral("velmora"), QStringLiteral("--config=") + given}), given);
    QCOMPARE(AppConfig::locate({QStringLiteral("velmora")}),
             QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Config.ini")));
}

// Runs without a GUI, since only files and strings are involved.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
