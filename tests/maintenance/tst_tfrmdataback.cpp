// The backup window: a backup on request into the chosen folder, the
// settings it keeps, and the restore behind its access code and questions,
// which gives back the backed-up rows or changes nothing and says why.

#include "app/autobackup.h"
#include "app/datamodule.h"
#include "app/rules/appconfig.h"
#include "dbtestmain.h"
#include "maintenance/rules/databaserestore.h"
#include "maintenance/tfrmdataback.h"
#include "operatorfixture.h"
#include "restorefixture.h"
#include "scriptedmessages.h"

#include <QButtonGroup>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>
#include <optional>

using namespace restoretest;

namespace {

// The two questions a restore through the window asks, in this order: first whether to give up the
// data changed since the last backup, then, once the restore has worked, whether to restart the
// program. The tests compare the whole message list against these texts.
const QString kDataLoss = QStringLiteral("此操作将使上次备份以来的所有数据丢失，是否继续？");
const QString kRestart = QStringLiteral("数据恢复成功,重新启动当前程序吗？");

}  // namespace

// Each slot runs on a fresh OperatorFixture built in init and dropped in cleanup, so backups,
// stored settings and data written by one test never reach the next.
class TestTFrmDataBack : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void backupOnRequest();
    void missingFolderIsCreatedOnlyWhenWanted();
    void settingsAreStored();
    void failedSettingsSayNoSuccess();
    void accessCodeGuardsTheRestore();
    void noFileChosenEndsTheRestore();
    void restoreThroughTheWindow();
    void unusableFileIsRefusedWithItsReason();
    void otherClientsAreAskedAbout();

private:
    // Builds a backup window with its three prompts replaced. The code defaults to the one the
    // restore accepts, as restoreThroughTheWindow shows. std::nullopt acts as a cancelled prompt.
    // The file chooser ignores the folder it is given and returns file, and the restart hook only
    // sets m_restarted.
    std::unique_ptr<TFrmDataBack> window(const std::optional<QString> &code = QStringLiteral("528463"),
                                         const QString &file = QString());
    // init creates this folder under the fixture and stores it as F_BakPath in sysInfo, so every
    // window starts with it as its backup folder.
    QString folder() const { return m_fixture->filePath(QStringLiteral("backups")); }
    QString writeBackup();

    std::unique_ptr<OperatorFixture> m_fixture;
    // Set only by the restart hook that window() installs. init clears it, so a test sees only its
    // own restart.
    bool m_restarted = false;
};

// The fixture's database must be valid before the sysInfo update and addWorkingData run through
// the default connection, so the order of these steps matters.
void TestTFrmDataBack::init()
{
    m_fixture = std::make_unique<OperatorFixture>();
    QVERIFY(m_fixture->databaseIsValid());
    QVERIFY(QDir().mkpath(folder()));
    QSqlQuery q;
    q.prepare(QStringLiteral("update sysInfo set F_BakPath = :f"));
    q.bindValue(QStringLiteral(":f"), folder());
    QVERIFY(q.exec());
    QVERIFY(addWorkingData());
    m_restarted = false;
}

void TestTFrmDataBack::cleanup()
{
    // Dropping the fixture removes its database and files before the next slot's init builds a new
    // one.
    m_fixture.reset();
}

std::unique_ptr<TFrmDataBack> TestTFrmDataBack::window(const std::optional<QString> &code, const QString &file)
{
    auto w = std::make_unique<TFrmDataBack>(m_fixture->config());
    w->setAccessCodePrompt([code] { return code; });
    w->setFileChooser([file](const QString &) { return file; });
    w->setRestartProgram([this] { m_restarted = true; });
    return w;
}

// Runs a backup through a default window while ScriptedMessages takes its success message. It then
// returns the name AutoBackup::fileName gives today's file in the backup folder. The path is
// computed rather than read back, so it matches only as long as the window names its backups the
// same way.
QString TestTFrmDataBack::writeBackup()
{
    ScriptedMessages messages;
    window()->backUp();
    return AutoBackup::fileName(folder(), QDate::currentDate());
}

void TestTFrmDataBack::backupOnRequest()
{
    // The file name depends only on the folder and today's date, so a second backup on the same
    // day targets this same file and brings up the overwrite question.
    const QString file = AutoBackup::fileName(folder(), QDate::currentDate());
    // The first backup asks nothing and only reports success. The second backup's overwrite
    // question gets this "no".
    ScriptedMessages messages(AnswerNo);
    auto w = window();
    w->backUp();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("数据备份成功！")});
    QVERIFY(QFile::exists(file));
    // The first backup's bytes are kept so the refused overwrite can be checked byte for byte.
    const QByteArray first = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }();

    // The same day again: the question, and "no" keeps the earlier file.
    QVERIFY(run(QStringLiteral("insert into T_XQinfo(F_code, F_name) values('002', '北区')")));
    messages.clear();
    w->backUp();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("真的要覆盖以前备份吗？")});
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), first);
    f.close();

    // "yes" replaces the file with a copy of today's data, not an appended one.
    const QStringList now = snapshot();
    // now is taken after the '002' row was inserted, so only a file that holds today's data, and
    // nothing older or appended, restores exactly this snapshot after changeData.
    messages.answerNext(AnswerYes);
    w->backUp();
    QVERIFY(changeData());
    // The program's connection is closed while DatabaseRestore replaces the data. Reconnect opens
    // it again, because snapshot reads through it. why receives the reason if the restore fails,
    // and QVERIFY2 prints it.
    dmData().ADOcnn().close();
    DatabaseRestore restore(dmData().ConnectionSettings(), m_fixture->filePath(QStringLiteral("safety")));
    QString why;
    QVERIFY2(restore.restore(file, false, &why), qPrintable(why));
    QVERIFY(dmData().Reconnect());
    QCOMPARE(snapshot(), now);
}

void TestTFrmDataBack::missingFolderIsCreatedOnlyWhenWanted()
{
    auto w = window();
    // Neither level of this path exists, so a backup has to create both folders.
    const QString missing = m_fixture->filePath(QStringLiteral("new/deeper"));
    w->findChild<QLineEdit *>(QStringLiteral("edtBackPath"))->setText(missing);
    {
        // This block ends the "no" script before the "yes" script below starts. After "no" the
        // folder must still be missing.
        ScriptedMessages messages(AnswerNo);
        w->backUp();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("当前目录") + missing + QStringLiteral(" 不存在，是否创建！")});
        QVERIFY(!QFileInfo::exists(missing));
    }
    ScriptedMessages messages(AnswerYes);
    w->backUp();
    QVERIFY(QFile::exists(AutoBackup::fileName(missing, QDate::currentDate())));
    // Made for backups, the folders are their owner's alone.
    for (const QString &folder : {missing, QFileInfo(missing).absolutePath()})
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
                 QFile::Permissions());
}

// One call stores the path in sysInfo's F_BakPath and the mode both in the config file on disk and
// in dmData. A fresh AppConfig rereads the file, so each of the three places is checked.
void TestTFrmDataBack::settingsAreStored()
{
    ScriptedMessages messages;
    auto w = window();
    const QString other = m_fixture->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(other));
    w->findChild<QLineEdit *>(QStringLiteral("edtBackPath"))->setText(other);
    w->findChild<QRadioButton *>(QStringLiteral("rbMode2"))->setChecked(true);
    QVERIFY(w->storeSettings());
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("当前软件设置更改成功！")});
    QCOMPARE(dmData().LookupText(QStringLiteral("select F_BakPath from sysInfo")), other);
    AppConfig reread(m_fixture->config()->path());
    QVERIFY(reread.load());
    QCOMPARE(reread.autoBackupMode(), 2);
    QCOMPARE(dmData().AutoBackupMode(), 2);
}

// A trigger that aborts every update of sysInfo makes the database part of storing fail. SQLite
// raises the abort inside the trigger body. PostgreSQL needs a trigger function first.
void TestTFrmDataBack::failedSettingsSayNoSuccess()
{
    QSqlQuery q;
    if (TestDatabase::engine() == db::Engine::Sqlite) {
        QVERIFY(q.exec(QStringLiteral("create trigger refuse before update on sysInfo "
                                      "begin select raise(abort, 'refused'); end")));
    } else {
        QVERIFY(q.exec(QStringLiteral("create function refuse() returns trigger language plpgsql as "
                                      "$$ begin raise exception 'refused'; end $$")));
        QVERIFY(q.exec(QStringLiteral("create trigger refuse before update on sysInfo "
                                      "for each row execute function refuse()")));
    }
    ScriptedMessages messages;
    auto w = window();
    w->findChild<QRadioButton *>(QStringLiteral("rbMode3"))->setChecked(true);
    QVERIFY(!w->storeSettings());
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("保存失败，请检测数据库连接！")});
    AppConfig reread(m_fixture->config()->path());
    QVERIFY(reread.load());
    // Mode 3 was chosen, yet the reread config still holds 0, so the config file is left unwritten
    // when the database update fails.
    QCOMPARE(reread.autoBackupMode(), 0);
}

void TestTFrmDataBack::accessCodeGuardsTheRestore()
{
    // There are three refusals here. A cancelled prompt ends without any message. An empty code
    // and a wrong code both get the refusal message. None of them changes the data.
    const QStringList before = snapshot();
    {
        ScriptedMessages messages;
        window(std::nullopt)->recover();
        QVERIFY(messages.texts().isEmpty());
    }
    for (const QString &code : {QString(), QStringLiteral("123456")}) {
        ScriptedMessages messages;
        // A real backup is written for each code, so only the code stands between the window and
        // the restore.
        window(code, writeBackup())->recover();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("对不起,恢复密码错误，你没有恢复数据的权限！")});
    }
    QCOMPARE(snapshot(), before);
}

void TestTFrmDataBack::noFileChosenEndsTheRestore()
{
    ScriptedMessages messages;
    auto w = window(QStringLiteral("528463"), QString());
    QString start;
    // Replaces the chooser from window() so the test can record the folder the dialog is asked to
    // open in. The empty name it returns ends the restore.
    w->setFileChooser([&start](const QString &folder) {
        start = folder;
        return QString();
    });
    w->recover();
    QVERIFY(messages.texts().isEmpty());
    // The file dialog opened in the folder that holds the backup folder.
    QCOMPARE(start, QDir::cleanPath(m_fixture->filePath(QStringLiteral("."))));
    QCOMPARE(w->windowTitle(), QStringLiteral("数据备份及恢复"));
    QVERIFY(w->findChild<QPushButton *>(QStringLiteral("RecoverData"))->isEnabled());
}

void TestTFrmDataBack::restoreThroughTheWindow()
{
    // backedUp is taken before the backup and changeData runs after it, so a restore that worked
    // must give back exactly backedUp.
    const QStringList backedUp = snapshot();
    const QString file = writeBackup();
    QVERIFY(changeData());

    ScriptedMessages messages;
    messages.answerNext(AnswerYes);   // data since the backup is lost
    messages.answerNext(AnswerNo);    // go on working without a restart
    auto w = window(QStringLiteral("528463"), file);
    w->recover();
    QCOMPARE(messages.texts(), (QStringList{kDataLoss, kRestart}));
    QVERIFY(!m_restarted);
    // The program's own connection is back, on the restored data.
    QVERIFY(dmData().Connected());
    QCOMPARE(snapshot(), backedUp);
    QCOMPARE(w->windowTitle(), QStringLiteral("数据备份及恢复"));
    QVERIFY(w->findChild<QPushButton *>(QStringLiteral("RecoverData"))->isEnabled());
}

void TestTFrmDataBack::unusableFileIsRefusedWithItsReason()
{
    // The name has the backup extension but the content is plain text. After the data-loss
    // question the window shows DatabaseRestore's reason, then its failure message, and the data
    // stays as it was.
    const QString file = m_fixture->filePath(QStringLiteral("notes.back"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a backup");
    }
    const QStringList before = snapshot();
    ScriptedMessages messages;
    window(QStringLiteral("528463"), file)->recover();
    QCOMPARE(messages.texts(), (QStringList{kDataLoss, DatabaseRestore::kNotABackup, QStringLiteral("恢复失败！")}));
    QCOMPARE(snapshot(), before);
}

void TestTFrmDataBack::otherClientsAreAskedAbout()
{
    // Only on PostgreSQL is a second open connection counted as another client. There, the second
    // question names how many clients there are, and "no" leaves both the data and the other
    // connection as they were.
    if (TestDatabase::engine() != db::Engine::Postgres)
        QSKIP("other clients of an SQLite file refuse the restore instead of being asked about");
    const QString file = writeBackup();
    QVERIFY(changeData());
    const QStringList current = snapshot();
    const QString name = QStringLiteral("other client");
    {
        QSqlDatabase other = QSqlDatabase::cloneDatabase(dmData().ADOcnn(), name);
        QVERIFY(other.open());
        ScriptedMessages messages;
        messages.answerNext(AnswerYes);
        messages.answerNext(AnswerNo);
        window(QStringLiteral("528463"), file)->recover();
        // Two messages: the data-loss question and the question about other clients. The "no" to
        // the latter stops the restore before any restart question.
        QCOMPARE(messages.texts().size(), 2);
        QVERIFY2(messages.texts().at(1).contains(QStringLiteral("1 个其它客户端")), qPrintable(messages.texts().at(1)));
        QCOMPARE(snapshot(), current);
        QSqlQuery stillThere(other);
        QVERIFY(stillThere.exec(QStringLiteral("select 1")));
    }
    // removeDatabase runs after the block, once no QSqlDatabase or QSqlQuery on that connection is
    // still alive.
    QSqlDatabase::removeDatabase(name);
}

VEL_DB_TEST_MAIN(TestTFrmDataBack)
#include "tst_tfrmdataback.moc"
