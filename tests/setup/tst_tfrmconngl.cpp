#include "app/rules/appconfig.h"
#include "app/rules/databaseupgrade.h"
#include "app/rules/passwordcodec.h"
#include "db/connection.h"
#include "db/databaseadmin.h"
#include "db/schemaversion.h"
#include "dbtestmain.h"
#include "frozenfixture.h"
#include "scriptedmessages.h"
#include "setup/setupmessages.h"
#include "setup/tfrmconngl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

// The setup tool's window: installing from the inputs, a second install only
// after the question, testing, saving, and "关闭" starting the client with
// the Config.ini the window works on.
class TestSetupWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void installsAndReplacesOnlyAfterTheQuestion();
    void upgradesAnOlderDatabase();
    void testsTheInputsNotTheSavedFile();
    void savesTheInputsWithThePasswordStored();
    void anAdministratorCreatesTheLoginRole();
    void velconfAloneOpensTheWindow();
    void closeStartsTheClientWhenTicked_data();
    void closeStartsTheClientWhenTicked();

private:
    // The window over a Config.ini of its own, its inputs naming the test's database.
    std::unique_ptr<TFrmConnGl> window();
    void click(TFrmConnGl *w, const char *name);
    QString marker();
    bool setMarker(const QString &value);

    QScopedPointer<QTemporaryDir> m_dir;
    QString m_configPath;
    db::DbSettings m_settings;
    std::unique_ptr<ScriptedMessages> m_messages;
};

void TestSetupWindow::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_configPath = m_dir->filePath(QStringLiteral("Config.ini"));
    QFile ini(m_configPath);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[config]\nuser=旧单位\n");
    ini.close();
    m_settings = TestDatabase::newDatabaseSettings(QStringLiteral("win"));
    if (m_settings.engine == db::Engine::Sqlite)
        m_settings.sqliteFile =
            QDir(m_dir->filePath(QStringLiteral("data"))).filePath(m_settings.database.toLower() + QStringLiteral(".db"));
    m_messages = std::make_unique<ScriptedMessages>(AnswerNo);
}

void TestSetupWindow::cleanup()
{
    m_messages.reset();
    if (m_settings.engine == db::Engine::Postgres)
        db::DatabaseAdmin(m_settings).drop(nullptr);
}

std::unique_ptr<TFrmConnGl> TestSetupWindow::window()
{
    auto w = std::make_unique<TFrmConnGl>(m_configPath);
    const bool pg = m_settings.engine == db::Engine::Postgres;
    auto *engine = w->findChild<QComboBox *>(QStringLiteral("cbbEngine"));
    engine->setCurrentIndex(engine->findData(pg ? QStringLiteral("postgres") : QStringLiteral("sqlite")));
    w->findChild<QLineEdit *>(QStringLiteral("edtUsername"))->setText(QStringLiteral("  阳光物业  "));
    w->findChild<QLineEdit *>(QStringLiteral("edtDataBaseName"))->setText(m_settings.database);
    if (pg) {
        w->findChild<QComboBox *>(QStringLiteral("cbbServerName"))
            ->setCurrentText(QStringLiteral("%1:%2").arg(m_settings.host).arg(m_settings.port));
        w->findChild<QLineEdit *>(QStringLiteral("edtUser"))->setText(m_settings.user);
        w->findChild<QLineEdit *>(QStringLiteral("edtPassWord"))->setText(m_settings.password);
    }
    return w;
}

void TestSetupWindow::click(TFrmConnGl *w, const char *name)
{
    w->findChild<QPushButton *>(QLatin1String(name))->click();
}

QString TestSetupWindow::marker()
{
    const QString name = QStringLiteral("window_marker");
    QString value = QStringLiteral("<no database>");
    {
        db::DbSettings s = m_settings;
        s.sslMode = QStringLiteral("disable");
        if (db::openConnection(s, name, nullptr)) {
            QSqlQuery q(QSqlDatabase::database(name, false));
            if (q.exec(QStringLiteral("select F_name from sysInfo")) && q.next())
                value = q.value(0).toString();
        }
        QSqlDatabase::database(name, false).close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

bool TestSetupWindow::setMarker(const QString &value)
{
    const QString name = QStringLiteral("window_marker");
    bool ok = false;
    {
        if (db::openConnection(m_settings, name, nullptr)) {
            QSqlQuery q(QSqlDatabase::database(name, false));
            q.prepare(QStringLiteral("update sysInfo set F_name = :m"));
            q.bindValue(QStringLiteral(":m"), value);
            ok = q.exec() && q.numRowsAffected() == 1;
        }
        QSqlDatabase::database(name, false).close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

void TestSetupWindow::installsAndReplacesOnlyAfterTheQuestion()
{
    auto w = window();
    click(w.get(), "BitBtn1");
    QCOMPARE(m_messages->last().text, SetupMessages::kCreated);
    QVERIFY(setMarker(QStringLiteral("first")));

    // The same name again: the question first; "no" changes nothing.
    m_messages->clear();
    m_messages->answerNext(AnswerNo);
    click(w.get(), "BitBtn1");
    QCOMPARE(m_messages->count(), 1);
    QCOMPARE(m_messages->last().text, SetupMessages::kDatabaseExists);
    QCOMPARE(marker(), QStringLiteral("first"));

    // "yes" installs a new one and keeps the old one aside under a new name.
    m_messages->clear();
    m_messages->answerNext(AnswerYes);
    click(w.get(), "BitBtn1");
    QCOMPARE(m_messages->count(), 2);
    QVERIFY2(m_messages->last().text.startsWith(SetupMessages::kCreated), qPrintable(m_messages->last().text));
    QVERIFY(m_messages->last().text.contains(QStringLiteral("改名为")));
    QVERIFY(marker() != QStringLiteral("first"));
}

// "升级" on a database of the first version: a backup, then this version's
// tables; again, it says there is nothing to do.
void TestSetupWindow::upgradesAnOlderDatabase()
{
    QString error;
    QVERIFY2(frozenfixture::load(1, m_settings, &error), qPrintable(error));
    auto w = window();
    click(w.get(), "btnUpgrade");
    QVERIFY2(m_messages->last().text.startsWith(QStringLiteral("数据库已升级到版本%1").arg(db::SchemaVersion::kCurrent)),
             qPrintable(m_messages->last().text));
    QCOMPARE(m_messages->last().kind, int(MessInformation));
    QCOMPARE(QDir(m_dir->filePath(QStringLiteral("data/backup"))).entryList({QStringLiteral("*.back")}).size(), 1);
    click(w.get(), "btnUpgrade");
    QCOMPARE(m_messages->last().text, DatabaseUpgrade::kAlreadyCurrent.arg(db::SchemaVersion::kCurrent));
}

void TestSetupWindow::testsTheInputsNotTheSavedFile()
{
    auto w = window();
    // Nothing installed yet: the test fails and says so.
    click(w.get(), "BitBtn3");
    QCOMPARE(m_messages->last().kind, int(MessError));
    click(w.get(), "BitBtn1");
    click(w.get(), "BitBtn3");
    QCOMPARE(m_messages->last().text, SetupMessages::kTestSucceeded);
    // The inputs were never saved: Config.ini still names no database.
    AppConfig saved(m_configPath, AppConfig::Program::SetupTool);
    QVERIFY(saved.load());
    QVERIFY(saved.database() != m_settings.database);

    w->findChild<QLineEdit *>(QStringLiteral("edtDataBaseName"))->setText(QStringLiteral("   "));
    m_messages->clear();
    click(w.get(), "BitBtn3");
    QCOMPARE(m_messages->texts(), QStringList{SetupMessages::kEnterDatabaseName});
}

void TestSetupWindow::savesTheInputsWithThePasswordStored()
{
    auto w = window();
    w->findChild<QComboBox *>(QStringLiteral("cbbEngine"))->setCurrentIndex(1);
    w->findChild<QComboBox *>(QStringLiteral("cbbServerName"))->setCurrentText(QStringLiteral("db.example:5433"));
    w->findChild<QLineEdit *>(QStringLiteral("edtUser"))->setText(QStringLiteral("estate"));
    w->findChild<QLineEdit *>(QStringLiteral("edtPassWord"))->setText(QStringLiteral("s3cret"));
    click(w.get(), "btnOk");
    QCOMPARE(m_messages->count(), 0);

    QFile ini(m_configPath);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    QVERIFY2(!text.contains("s3cret"), text.constData());
    AppConfig saved(m_configPath, AppConfig::Program::SetupTool);
    QVERIFY(saved.load());
    QCOMPARE(saved.organisation(), QStringLiteral("阳光物业"));
    QCOMPARE(saved.database(), m_settings.database);
    QCOMPARE(saved.driver(), QStringLiteral("postgres"));
    QCOMPARE(saved.server(), QStringLiteral("db.example:5433"));
    QCOMPARE(saved.user(), QStringLiteral("estate"));
    QCOMPARE(saved.password(), QStringLiteral("s3cret"));
}

void TestSetupWindow::anAdministratorCreatesTheLoginRole()
{
    db::DbSettings admin = m_settings;
    QString error;
    if (m_settings.engine == db::Engine::Sqlite) {
        QVERIFY(!db::DatabaseAdmin(admin).createLoginRole(QStringLiteral("clerk"), QString(), &error));
        return;
    }
    // The test server's superuser shares the password of its login "sa".
    admin.user = QStringLiteral("postgres");
    const QString role = QStringLiteral("clerk_%1").arg(QCoreApplication::applicationPid());
    const QString password = QStringLiteral("it's; a \\ \"pass\"");
    QVERIFY2(db::DatabaseAdmin(admin).createLoginRole(role, password, &error), qPrintable(error));
    // Once more updates it rather than failing.
    QVERIFY2(db::DatabaseAdmin(admin).createLoginRole(role, password, &error), qPrintable(error));

    // The new login may connect and create the program's database.
    db::DbSettings clerk = m_settings;
    clerk.user = role;
    clerk.password = password;
    QVERIFY2(db::DatabaseAdmin(clerk).createEmpty(&error), qPrintable(error));
    bool found = false;
    QVERIFY(db::DatabaseAdmin(clerk).exists(&found, &error) && found);
    QVERIFY(db::DatabaseAdmin(clerk).drop(&error));
    // Only someone allowed to create roles may.
    QVERIFY(!db::DatabaseAdmin(m_settings).createLoginRole(role + QStringLiteral("x"), password, &error));
}

void TestSetupWindow::velconfAloneOpensTheWindow()
{
    // Its picture stands for it: without a display the window draws itself.
    QProcess velconf;
    velconf.start(qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/velconf"),
                  {QStringLiteral("--snapshot"), m_dir->path(), QStringLiteral("--config"), m_configPath});
    QVERIFY(velconf.waitForFinished(60000));
    QCOMPARE(velconf.exitCode(), 0);
    QVERIFY(QFileInfo(m_dir->filePath(QStringLiteral("TFrmConnGl.png"))).size() > 0);
}

void TestSetupWindow::closeStartsTheClientWhenTicked_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::newRow("ticked") << true;
    QTest::newRow("cleared") << false;
}

void TestSetupWindow::closeStartsTheClientWhenTicked()
{
    QFETCH(bool, ticked);
    auto w = window();
    QStringList started;
    w->setProgramStarter([&](const QString &program, const QStringList &arguments) {
        started << program << arguments;
        return true;
    });
    w->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(ticked);
    click(w.get(), "BitBtn2");
    if (ticked) {
        QCOMPARE(started.size(), 3);
        QVERIFY(started.at(0).endsWith(QStringLiteral("/velmora")));
        QCOMPARE(started.mid(1), (QStringList{QStringLiteral("--config"), m_configPath}));
    } else {
        QVERIFY(started.isEmpty());
    }
    QCOMPARE(w->result(), int(QDialog::Accepted));
}

VEL_DB_TEST_MAIN(TestSetupWindow)
#include "tst_tfrmconngl.moc"
