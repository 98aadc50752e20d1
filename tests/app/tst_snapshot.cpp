/*
 * Tests the snapshot mode of the velmora program, which saves its windows as PNG files without a
 * display. Each test gets its own temporary folder, and init writes a Config.ini into it. For
 * Postgres, init first builds a new server database and writes its connection lines. For the
 * embedded engine, init writes only a database name, so the first start creates the file beside
 * the config. Some tests run the built binary through velmora(), and others call Snapshot
 * functions inside this process. cleanup closes and removes every Qt SQL connection, then drops
 * the server database if init made one.
 */
#include "app/rules/databasebuilder.h"
#include "app/rules/passwordcodec.h"
#include "app/rules/startup.h"
#include "app/snapshot.h"
#include "app/windowregistry.h"
#include "db/connection.h"
#include "db/databaseadmin.h"
#include "dbtestmain.h"
#include "testdatabase.h"

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QRawFont>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

// velmora --snapshot: pictures of the windows made without a display, with
// the configured database of either engine.
class TestSnapshot : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void folderArgument_data();
    void folderArgument();
    void fontShowsChineseTexts();
    void programWritesLoginAndMainWindow();
    void missingFolderIsRefused();
    void registeredWindowsAreIncluded();

private:
    // exitCode stays -1 when the process timed out or ended abnormally; out and err hold the UTF-8
    // decoded standard output and error.
    struct Result {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // Runs the built program with the given arguments and waits for it, so tests can check its
    // exit code and printed text.
    Result velmora(const QStringList &arguments);

    // Replaced in every init, so each test works in a fresh folder and the previous one is deleted
    // along with its QTemporaryDir.
    QScopedPointer<QTemporaryDir> m_dir;
    QString m_configPath;
    db::DbSettings m_server;
    // Set in init from the test engine; m_server is filled, and cleanup drops its database, only
    // when this is true.
    bool m_serverDatabase = false;
};

void TestSnapshot::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_configPath = m_dir->filePath(QStringLiteral("Config.ini"));
    QByteArray text = "[DBconn]\n";
    m_serverDatabase = TestDatabase::engine() == db::Engine::Postgres;
    if (m_serverDatabase) {
        // Settings for a fresh server database of this test's own. The builder creates it with a
        // backup folder inside the temporary folder, and a failure ends init with the builder's
        // error text.
        m_server = TestDatabase::newDatabaseSettings(QStringLiteral("snap"));
        QString error;
        QVERIFY2(DatabaseBuilder::create(m_server, m_dir->filePath(QStringLiteral("backup")), &error),
                 qPrintable(error));
        // The server is written as host:port, and the password goes through SavePass so Config.ini
        // holds it in the encoded form the program reads back.
        text += "Database=" + m_server.database.toUtf8() + "\ndriver=postgres\nserver=" + m_server.host.toUtf8()
                + ':' + QByteArray::number(m_server.port) + "\nuser=" + m_server.user.toUtf8()
                + "\npassword=" + SavePass(m_server.password).toUtf8() + "\n";
    } else {
        // The embedded database is created beside Config.ini on the first start.
        text += "Database=snapdemo\n";
    }
    // The QFile is closed when it leaves scope at the end of init, so the whole text is on disk
    // before any test runs the program.
    QFile file(m_configPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

void TestSnapshot::cleanup()
{
    // This includes connections opened in this process by Snapshot::run and the "configured"
    // connection, so the server database has no session from this process when it is dropped.
    const QStringList names = QSqlDatabase::connectionNames();
    for (const QString &name : names) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    if (m_serverDatabase)
        db::DatabaseAdmin(m_server).drop(nullptr);
}

TestSnapshot::Result TestSnapshot::velmora(const QStringList &arguments)
{
    Result result;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The program must not need a display of its own.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // QT_QPA_PLATFORM is removed as well, so a platform chosen for the test run cannot stand in
    // for the one the program picks itself.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(environment);
    // The binary is looked up in the folder named by VELMORA_BIN_DIR.
    process.start(QDir(qEnvironmentVariable("VELMORA_BIN_DIR")).filePath(QStringLiteral("velmora")), arguments);
    // The wait lasts 120000 ms, two minutes. On timeout the child is killed and reaped, and only
    // err is filled, leaving exitCode at -1.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("velmora did not finish: ") + process.errorString();
        return result;
    }
    // A crash also yields -1, so a test expecting 0 or 2 fails in either case.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void TestSnapshot::folderArgument_data()
{
    // arguments is the whole argument list including the program name; requested tells whether
    // --snapshot appears; folder is the expected folder, empty when the option has no value.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("requested");
    QTest::addColumn<QString>("folder");
    QTest::newRow("absent") << QStringList{"velmora", "--config", "x.ini"} << false << QString();
    QTest::newRow("folder") << QStringList{"velmora", "--snapshot", "pics"} << true << QStringLiteral("pics");
    QTest::newRow("after config") << QStringList{"velmora", "--config", "x.ini", "--snapshot", "pics"} << true
                                  << QStringLiteral("pics");
    QTest::newRow("with equals") << QStringList{"velmora", "--snapshot=pics"} << true << QStringLiteral("pics");
    QTest::newRow("no folder") << QStringList{"velmora", "--snapshot"} << true << QString();
    // The argument after --snapshot starts with "--", so it is not taken as the folder: the result
    // is empty, yet found is true.
    QTest::newRow("option, no folder") << QStringList{"velmora", "--snapshot", "--config", "x.ini"} << true
                                       << QString();
}

void TestSnapshot::folderArgument()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, requested);
    QFETCH(QString, folder);
    // found starts as the opposite of the expected value, so the final comparison proves
    // folderArgument wrote it, whether to true or to false.
    bool found = !requested;
    QCOMPARE(Snapshot::folderArgument(arguments, &found), folder);
    QCOMPARE(found, requested);
}

void TestSnapshot::fontShowsChineseTexts()
{
    const QFont font = Snapshot::chooseFont();
    // A raw font for the Simplified Chinese writing system; it is invalid when no font data could
    // be loaded for the chosen family.
    const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese);
    QVERIFY(raw.isValid());
    const QString texts = QStringLiteral("登录窗口请输入正确的操作员编号及密码系统管理基本资料日常管理信息查询报表中心"
                                         "窗体辅助导航图当前用户日期时间桌面预收款房产住户物业费");
    // Every character of the text must have a glyph in the chosen font; a failure names the family
    // and the missing character.
    for (const QChar c : texts)
        QVERIFY2(raw.supportsCharacter(c), qPrintable(QStringLiteral("%1 lacks %2").arg(font.family(), c)));
}

void TestSnapshot::programWritesLoginAndMainWindow()
{
    const QString folder = m_dir->filePath(QStringLiteral("pictures"));
    const Result result = velmora({QStringLiteral("--snapshot"), folder, QStringLiteral("--config"), m_configPath});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    // The program prints the family it picked, which must equal what chooseFont returns in this
    // process.
    QVERIFY(result.out.contains(QStringLiteral("font: ") + Snapshot::chooseFont().family()));

    const QImage login(QDir(folder).filePath(QStringLiteral("TfrmOperLogin.png")));
    QVERIFY(!login.isNull());
    // The login picture only needs a minimum size, while the main window must be exactly 1280 by
    // 800.
    QVERIFY(login.width() >= 300 && login.height() >= 150);
    const QImage main(QDir(folder).filePath(QStringLiteral("TFrmMain.png")));
    QVERIFY(!main.isNull());
    QCOMPARE(main.size(), QSize(1280, 800));
    // Something is drawn: not a single flat colour.
    QSet<QRgb> colours;
    // Samples every seventh pixel along row 10, which is 183 samples over 1280 columns, and asks
    // for more than three distinct colours.
    for (int x = 0; x < main.width(); x += 7)
        colours.insert(main.pixel(x, 10));
    QVERIFY(colours.size() > 3);
    // No message box was needed on the way, but for the note that the first
    // start over an empty data folder made the database.
    const QString created = QStringLiteral("message (0): ") + Startup::kCreatedDatabase.section(QLatin1Char('%'), 0, 0);
    QCOMPARE(result.err.count(QStringLiteral("message (")), result.err.count(created));

    // The pictures were drawn over a throwaway copy, with its made-up estate:
    // the configured database holds no house and no log row, and the copy is gone.
    QVERIFY2(result.out.contains(QStringLiteral("made-up estate")), qPrintable(result.out));
    // For the embedded engine the configured database is the file data/snapdemo.db beside
    // Config.ini; for Postgres it is the server database init built.
    db::DbSettings configured = m_server;
    if (!m_serverDatabase) {
        configured.engine = db::Engine::Sqlite;
        configured.database = QStringLiteral("snapdemo");
        configured.sqliteFile = m_dir->filePath(QStringLiteral("data/snapdemo.db"));
    }
    QString error;
    QVERIFY2(db::openConnection(configured, QStringLiteral("configured"), &error), qPrintable(error));
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("configured")));
    // One query adds both counts, so a single 0 proves that neither table has a row.
    QVERIFY(q.exec(QStringLiteral("select (select count(*) from T_FCinfo) + (select count(*) from LogRec)")) && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    if (m_serverDatabase) {
        q.prepare(QStringLiteral("select count(*) from pg_database where datname like :copies"));
        // In LIKE, the underscores in the pattern also match any single character, and % matches
        // the copy suffix.
        q.bindValue(QStringLiteral(":copies"), db::DatabaseAdmin(m_server).serverName() + QStringLiteral("_copy_%"));
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }
}

void TestSnapshot::missingFolderIsRefused()
{
    const Result result = velmora({QStringLiteral("--snapshot"), QStringLiteral("--config"), m_configPath});
    // A missing folder ends the program with exit code 2 and a usage text naming "--snapshot DIR".
    QCOMPARE(result.exitCode, 2);
    QVERIFY(result.err.contains(QStringLiteral("--snapshot DIR")));
}

void TestSnapshot::registeredWindowsAreIncluded()
{
    // The window is registered in this process, so it is visible only to the in-process
    // Snapshot::run below and not to a started binary.
    WindowRegistry::instance().registerWindow(
        QStringLiteral("Action202test"),
        [](QWidget *owner) {
            auto *dialog = new QDialog(owner);
            // The picture file is named after this object name, as the loop below expects
            // TfrmSnapTest.png.
            dialog->setObjectName(QStringLiteral("TfrmSnapTest"));
            auto *layout = new QVBoxLayout(dialog);
            layout->addWidget(new QLabel(QStringLiteral("小区信息设置"), dialog));
            return dialog;
        },
        1);
    const QString folder = m_dir->filePath(QStringLiteral("pictures"));
    QCOMPARE(Snapshot::run(folder, m_configPath), 0);
    // Besides the registered dialog, the login, main and about windows must each have produced a
    // readable picture.
    for (const QString &name : {QStringLiteral("TfrmOperLogin"), QStringLiteral("TFrmMain"),
                                QStringLiteral("TfrmAboutInfo"), QStringLiteral("TfrmSnapTest")})
        QVERIFY2(!QImage(QDir(folder).filePath(name + QStringLiteral(".png"))).isNull(), qPrintable(name));
}

VEL_DB_TEST_MAIN(TestSnapshot)
#include "tst_snapshot.moc"
