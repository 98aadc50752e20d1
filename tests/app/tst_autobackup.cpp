/*
 * Qt Test cases for AutoBackup on the test database's engine, SQLite or PostgreSQL. init gives
 * each test a new TestDatabase and two empty temporary folders, one for backup files and one for
 * scripts and source databases; cleanup releases any locked source connection and then drops them
 * in reverse order. Tests either drive AutoBackup::run with a TdmData, a date and ScriptedMessages
 * recording and answering message boxes, or call writeBackupFile directly with settings and
 * BackupOptions. They then compare outcomes, message texts and the backup folder's files. Helpers
 * write an old backup, make executable scripts and hold a SQLite file under an exclusive lock.
 */
#include "app/autobackup.h"
#include "app/datamodule.h"

#include "dbtestmain.h"
#include "scriptedmessages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

#include <sys/inotify.h>
#include <unistd.h>

// The daily automatic backup: one file per day in the folder kept in
// sysInfo, the question before a missing folder is created, and failures
// reported without leaving a half-written file behind. A backup file is only
// ever replaced by a complete new one, and a copy that takes too long is ended
// while the program goes on showing a progress box.
class TestAutoBackup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void onePerDay();
    void missingFolderIsCreatedOnYes();
    void missingFolderDeclined();
    void folderThatCannotBeCreated();
    void failedBackupIsReported();
    void backupFileReplacesAnOldOne();
    void failedCopyKeepsTheOldBackup_data();
    void failedCopyKeepsTheOldBackup();
    void slowCopyIsEndedAtTheTimeLimit();
    void longSqliteCopyIsInterrupted();
    void pgDumpGetsThePasswordOnlyThroughItsEnvironment();

private:
    static void setBackupFolder(const QString &folder);
    static QStringList filesIn(const QString &folder);
    static bool looksLikeBackup(const QString &file);
    static QByteArray contentOf(const QString &file);
    // A stand-in for pg_dump: a shell script with body, in the tools folder.
    QString standIn(const QByteArray &body);
    void writeOldBackup(const QString &file);
    // A database file that another connection keeps locked, so that nobody can read it.
    QString lockedSqliteSource();
    void releaseLockedSource();

    // std::optional lets init make a fresh database for every test and cleanup drop it, instead of
    // one for the whole run.
    std::optional<TestDatabase> m_db;
    // The backup folder's parent: empty at the start of every test.
    std::optional<QTemporaryDir> m_dir;
    // Stand-in programs and source files, away from the backup folder.
    std::optional<QTemporaryDir> m_tools;
};

namespace {

// Starts with neither engine's signature, so comparing a file to it shows whether the old backup
// survived byte for byte.
const QByteArray kOldBackup = "an older backup, byte for byte";
// Connection name of the locking connection; releaseLockedSource finds it by this name.
const QString kLocker = QStringLiteral("tst_autobackup_locker");

// Lets a stand-in find the file it was asked to write.
const QByteArray kFindOutput = "for a in \"$@\"; do case \"$a\" in --file=*) out=\"${a#--file=}\";; esac; done\n";

}  // namespace

void TestAutoBackup::init()
{
    m_db.emplace();
    QVERIFY(m_db->isValid());
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    m_tools.emplace();
    QVERIFY(m_tools->isValid());
}

void TestAutoBackup::cleanup()
{
    // Released first, so the locking connection is closed and removed before the folder holding
    // its file is deleted.
    releaseLockedSource();
    m_tools.reset();
    m_dir.reset();
    m_db.reset();
}

void TestAutoBackup::setBackupFolder(const QString &folder)
{
    QSqlQuery q;
    // No where clause: every sysInfo row gets the folder.
    QVERIFY(q.prepare(QStringLiteral("update sysInfo set F_BakPath = :p")));
    q.bindValue(QStringLiteral(":p"), folder);
    QVERIFY(q.exec());
}

QStringList TestAutoBackup::filesIn(const QString &folder)
{
    // Hidden files are listed too, so a leftover temporary dot file from a failed copy would show
    // up in the comparisons.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A complete copy starts with the engine's file signature.
bool TestAutoBackup::looksLikeBackup(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Sixteen bytes cover either start: the SQLite file header string, or PGDMP, which opens a
    // pg_dump custom-format archive.
    const QByteArray head = f.read(16);
    return TestDatabase::engine() == db::Engine::Sqlite ? head.startsWith("SQLite format 3")
                                                         : head.startsWith("PGDMP");
}

QByteArray TestAutoBackup::contentOf(const QString &file)
{
    QFile f(file);
    // An unreadable file gives a marker that matches no content the tests expect.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QString TestAutoBackup::standIn(const QByteArray &body)
{
    // The counter gives each script a new name within the run: pg_dump_1, pg_dump_2 and so on.
    static int counter = 0;
    const QString path = m_tools->filePath(QStringLiteral("pg_dump_%1").arg(++counter));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write("#!/bin/sh\n" + body + "\n");
    f.close();
    // Owner execute permission lets the file run directly through its #!/bin/sh line.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

void TestAutoBackup::writeOldBackup(const QString &file)
{
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(kOldBackup);
    old.close();
}

QString TestAutoBackup::lockedSqliteSource()
{
    const QString path = m_tools->filePath(QStringLiteral("locked.db"));
    QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kLocker);
    locker.setDatabaseName(path);
    QSqlQuery q(locker);
    // The exclusive transaction with a pending insert, in rollback-journal mode, keeps the file
    // locked for as long as the locker connection stays open; an empty path means the setup
    // failed.
    if (!locker.open() || !q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"))
        || !q.exec(QStringLiteral("create table t(x)")) || !q.exec(QStringLiteral("BEGIN EXCLUSIVE"))
        || !q.exec(QStringLiteral("insert into t values (1)")))
        return QString();
    return path;
}

void TestAutoBackup::releaseLockedSource()
{
    if (!QSqlDatabase::contains(kLocker))
        return;
    {
        // Passing false avoids opening the connection again; the handle lives in its own block so
        // no copy of it is left when removeDatabase runs.
        QSqlDatabase locker = QSqlDatabase::database(kLocker, false);
        QSqlQuery(locker).exec(QStringLiteral("ROLLBACK"));
        locker.close();
    }
    QSqlDatabase::removeDatabase(kLocker);
}

void TestAutoBackup::onePerDay()
{
    TdmData data;
    data.UseConnection(m_db->settings());
    ScriptedMessages messages;
    // Blanks around the stored folder do not matter.
    setBackupFolder(QStringLiteral("  ") + m_dir->path() + QStringLiteral(" "));

    QCOMPARE(AutoBackup::run(data, QDate(2024, 3, 5)), AutoBackup::Outcome::Written);
    // The file is named dp plus the date as yyyyMMdd plus .back: 5 March 2024 gives
    // dp20240305.back.
    QCOMPARE(filesIn(m_dir->path()), QStringList{QStringLiteral("dp20240305.back")});
    QVERIFY(looksLikeBackup(m_dir->filePath(QStringLiteral("dp20240305.back"))));

    // A second run on the same day finds that file and writes nothing more.
    QCOMPARE(AutoBackup::run(data, QDate(2024, 3, 5)), AutoBackup::Outcome::AlreadyDone);
    QCOMPARE(filesIn(m_dir->path()), QStringList{QStringLiteral("dp20240305.back")});

    QCOMPARE(AutoBackup::run(data, QDate(2024, 3, 6)), AutoBackup::Outcome::Written);
    QCOMPARE(filesIn(m_dir->path()), (QStringList{QStringLiteral("dp20240305.back"), QStringLiteral("dp20240306.back")}));
    // None of the three runs showed a message box.
    QCOMPARE(messages.count(), 0);
}

void TestAutoBackup::missingFolderIsCreatedOnYes()
{
    TdmData data;
    data.UseConnection(m_db->settings());
    ScriptedMessages messages;
    // A nested folder with non-ASCII names, neither level of which exists yet.
    const QString folder = m_dir->filePath(QStringLiteral("备份/每日"));
    setBackupFolder(folder);
    messages.answerNext(AnswerYes);

    // Checks the stored folder first, so a later mismatch lies in AutoBackup, not in the setup.
    QCOMPARE(data.LookupText(QStringLiteral("select F_BakPath from sysInfo")), folder);
    QCOMPARE(AutoBackup::run(data, QDate(2024, 3, 5)), AutoBackup::Outcome::Written);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QStringLiteral("当前目录") + folder + QStringLiteral(" 不存在，是否创建！"));
    QCOMPARE(messages.last().kind, int(MessQuestion));
    QVERIFY(looksLikeBackup(AutoBackup::fileName(folder, QDate(2024, 3, 5))));
}

void TestAutoBackup::missingFolderDeclined()
{
    TdmData data;
    data.UseConnection(m_db->settings());
    ScriptedMessages messages;
    const QString folder = m_dir->filePath(QStringLiteral("missing"));
    setBackupFolder(folder);
    messages.answerNext(AnswerNo);

    // Declining stops the backup before any folder or file is made.
    QCOMPARE(AutoBackup::run(data, QDate(2024, 3, 5)), AutoBackup::Outcome::Declined);
    QCOMPARE(messages.count(), 1);
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(filesIn(m_dir->path()).isEmpty());
}

void TestAutoBackup::folderThatCannotBeCreated()
{
    TdmData data;
    data.UseConnection(m_db->settings());
    ScriptedMessages messages;
    // A plain file where a parent folder should be.
    QFile blocker(m_dir->filePath(QStringLiteral("plain.txt")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Creating plain.txt/sub must fail because plain.txt is a file.
    const QString folder = m_dir->filePath(QStringLiteral("plain.txt/sub"));
    setBackupFolder(folder);

    QCOMPARE(AutoBackup::run(data, QDate(2024, 3, 5)), AutoBackup::Outcome::Failed);
    // The question is still asked first; then creating the folder fails and the failure is shown
    // as an error.
    QCOMPARE(messages.texts(),
             (QStringList{QStringLiteral("当前目录") + folder + QStringLiteral(" 不存在，是否创建！"),
                          QStringLiteral("目录") + folder + QStringLiteral(" 创建失败,请检测路径是否合法!")}));
    QCOMPARE(messages.last().kind, int(MessError));

    // No folder configured at all: nothing is written into the working directory.
    messages.clear();
    // An empty setting fails too, and its message has nothing between its two parts.
    setBackupFolder(QString());
    QCOMPARE(AutoBackup::run(data, QDate(2024, 3, 5)), AutoBackup::Outcome::Failed);
    QCOMPARE(messages.last().text, QStringLiteral("目录 创建失败,请检测路径是否合法!"));
    // Building the name from the working directory checks that the backup did not fall back to it.
    QVERIFY(!QFileInfo::exists(AutoBackup::fileName(QDir::currentPath(), QDate(2024, 3, 5))));
}

void TestAutoBackup::failedBackupIsReported()
{
    TdmData data;
    ScriptedMessages messages;
    setBackupFolder(m_dir->path());
    db::DbSettings settings = m_db->settings();
    const QString missing = m_tools->filePath(QStringLiteral("moved away.db"));
    // SQLite is pointed at a file that does not exist, PostgreSQL given a wrong password, both
    // before UseConnection.
    if (TestDatabase::engine() == db::Engine::Sqlite)
        settings.sqliteFile = missing;
    else
        settings.password = QStringLiteral("wrong password");
    data.UseConnection(settings);

    QCOMPARE(AutoBackup::run(data, QDate(2024, 3, 5)), AutoBackup::Outcome::Failed);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QStringLiteral("备份失败，请与管理员联系！"));
    QCOMPARE(messages.last().kind, int(MessError));
    QVERIFY(filesIn(m_dir->path()).isEmpty());
    // A database file that is not there is never made up as a new, empty one.
    QVERIFY(!QFileInfo::exists(missing));
}

// Names of the files deleted in a folder while the object lives, as the
// kernel reports them: a rename over a file deletes nothing.
class DeletionWatch {
public:
    // Non-blocking, so deleted() returns at once with whatever events have queued; when inotify
    // cannot be set up the watch is invalid and the test stops at its isValid check.
    explicit DeletionWatch(const QString &folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_DELETE);
    }
    ~DeletionWatch()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool isValid() const { return m_fd >= 0; }
    QStringList deleted() const
    {
        QStringList names;
        // Aligned for inotify_event because events are read in place from this buffer.
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        // Reads until the non-blocking descriptor has nothing left, when read returns -1.
        while ((n = read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char *p = buffer; p < buffer + n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(p);
                // Events about the watched folder itself carry no name and have len zero.
                if (event->len > 0)
                    names << QFile::decodeName(event->name);
                // Each event is its fixed header followed by len bytes of padded name; stepping by
                // both lands on the next event.
                p += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int m_fd;
};

void TestAutoBackup::backupFileReplacesAnOldOne()
{
    const QString file = m_dir->filePath(QStringLiteral("dp20240305.back"));
    writeOldBackup(file);
    // Started after the old backup is written and before the copy, so only deletions during the
    // copy are seen.
    const DeletionWatch watch(m_dir->path());
    QVERIFY(watch.isValid());

    // The shared connection may be inside a transaction: the copy reads on a connection of its own.
    QSqlQuery open(m_db->db());
    QVERIFY(open.exec(QStringLiteral("BEGIN")));
    QString error;
    QVERIFY2(AutoBackup::writeBackupFile(m_db->db(), m_db->settings(), file, &error), qPrintable(error));
    // Rolled back only after the copy has finished, so the copy ran while the transaction was
    // open.
    QVERIFY(open.exec(QStringLiteral("ROLLBACK")));
    QVERIFY(looksLikeBackup(file));
    QCOMPARE(filesIn(m_dir->path()), QStringList{QStringLiteral("dp20240305.back")});
    // The old backup was never deleted to make room: at every moment one of the two was there.
    QVERIFY2(!watch.deleted().contains(QStringLiteral("dp20240305.back")), "the old backup was deleted first");
}

void TestAutoBackup::failedCopyKeepsTheOldBackup_data()
{
    // PostgreSQL: a stand-in for pg_dump (empty: no program at all);
    // SQLite: the database file to copy (null: no such file).
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<QByteArray>("source");
    // SQLite rows ignore program and PostgreSQL rows ignore source; the early return keeps the two
    // sets apart.
    if (TestDatabase::engine() == db::Engine::Sqlite) {
        // A null source means no file is written at all, unlike the row below whose file holds
        // text.
        QTest::newRow("no database file") << QByteArray() << QByteArray();
        QTest::newRow("not a database") << QByteArray() << QByteArray("this is not a database file");
        return;
    }
    QTest::newRow("pg_dump fails") << QByteArray("echo 'could not connect to server' >&2; exit 3") << QByteArray();
    QTest::newRow("pg_dump writes part, then fails")
        << QByteArray(kFindOutput + "printf 'PGDMP partial' > \"$out\"; exit 1") << QByteArray();
    // Exit status 0 with no file written must still count as failure.
    QTest::newRow("pg_dump ends well but writes nothing") << QByteArray("exit 0") << QByteArray();
    QTest::newRow("pg_dump ends well but removes its file")
        << QByteArray(kFindOutput + "rm -f \"$out\"; exit 0") << QByteArray();
    // An empty program makes the test point pgDumpProgram at a path where no file exists.
    QTest::newRow("no pg_dump") << QByteArray() << QByteArray();
}

void TestAutoBackup::failedCopyKeepsTheOldBackup()
{
    QFETCH(QByteArray, program);
    QFETCH(QByteArray, source);
    const QString file = m_dir->filePath(QStringLiteral("dp20240305.back"));
    writeOldBackup(file);

    db::DbSettings settings = m_db->settings();
    BackupOptions options;
    if (settings.engine == db::Engine::Sqlite) {
        settings.sqliteFile = m_tools->filePath(QStringLiteral("source.db"));
        // isNull, not isEmpty, tells the case with no file from the case with a file.
        if (!source.isNull()) {
            QFile f(settings.sqliteFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(source);
        }
    } else {
        options.pgDumpProgram = program.isEmpty() ? m_tools->filePath(QStringLiteral("no_such_program"))
                                                  : standIn(program);
    }

    QString error;
    QVERIFY(!AutoBackup::writeBackupFile(settings, file, &error, options));
    QVERIFY(!error.isEmpty());
    QCOMPARE(contentOf(file), kOldBackup);
    QCOMPARE(filesIn(m_dir->path()), QStringList{QStringLiteral("dp20240305.back")});
    // The missing source must not be created as a new database file by the attempt.
    if (settings.engine == db::Engine::Sqlite && source.isNull())
        QVERIFY(!QFileInfo::exists(settings.sqliteFile));
}

void TestAutoBackup::slowCopyIsEndedAtTheTimeLimit()
{
    // SQLite: a database another connection keeps locked; PostgreSQL: a pg_dump that never ends.
    db::DbSettings settings = m_db->settings();
    BackupOptions options;
    // 600 ms, long enough for the 200 ms check of the progress box below.
    options.timeLimitMs = 600;
    if (settings.engine == db::Engine::Sqlite) {
        // The exclusive lock keeps any reader waiting, so the copy cannot finish before the limit.
        settings.sqliteFile = lockedSqliteSource();
        QVERIFY(!settings.sqliteFile.isEmpty());
    } else {
        // exec replaces the shell with sleep, so ending the process ends the sleep itself instead
        // of leaving it running.
        options.pgDumpProgram = standIn("exec sleep 60");
    }
    const QString file = m_dir->filePath(QStringLiteral("dp20240305.back"));
    writeOldBackup(file);

    // The program goes on while the copy is written: timers fire, and the
    // progress box is on screen.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start(20);
    QString boxText;
    // Looks 200 ms in, well inside the 600 ms limit, for a visible progress dialog by its object
    // name.
    QTimer::singleShot(200, this, [&boxText] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QProgressDialog *>(w);
            if (box && box->objectName() == QLatin1String("dlgBackupProgress") && box->isVisible())
                boxText = box->labelText();
        }
    });

    QString error;
    QVERIFY(!AutoBackup::writeBackupFile(settings, file, &error, options));
    ticker.stop();
    QVERIFY2(error.contains(QLatin1String("longer than")), qPrintable(error));
    // At least five 20 ms ticks shows the event loop kept running during the copy; 600 ms would
    // allow about thirty.
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
    QCOMPARE(boxText, AutoBackup::kProgressText);
    QCOMPARE(contentOf(file), kOldBackup);
    QCOMPARE(filesIn(m_dir->path()), QStringList{QStringLiteral("dp20240305.back")});
    // When the copy has ended, no progress dialog is left visible.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!(qobject_cast<QProgressDialog *>(w) && w->isVisible()));

    // The daily backup reports it like any other failure.
    TdmData data;
    data.UseConnection(settings);
    ScriptedMessages messages;
    setBackupFolder(m_dir->path());
    // The same options, and so the same time limit, for the run on the next day.
    QCOMPARE(AutoBackup::run(data, QDate(2024, 3, 6), options), AutoBackup::Outcome::Failed);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("备份失败，请与管理员联系！")});
    // No file for 6 March appears, and the old one stays.
    QCOMPARE(filesIn(m_dir->path()), QStringList{QStringLiteral("dp20240305.back")});
}

void TestAutoBackup::longSqliteCopyIsInterrupted()
{
    if (TestDatabase::engine() != db::Engine::Sqlite)
        QSKIP("the SQLite copy only");
    // Large enough that copying it takes far longer than the time limit.
    const QString source = m_tools->filePath(QStringLiteral("large.db"));
    {
        QSqlDatabase large = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("large"));
        large.setDatabaseName(source);
        QVERIFY(large.open());
        QSqlQuery q(large);
        // With no journal, building the large file writes less.
        QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode=OFF")));
        QVERIFY(q.exec(QStringLiteral("create table t(x integer primary key, s text)")));
        // 300000 rows, each with 32 hex characters from 16 random bytes, plus the index below,
        // make a file whose copy far outlasts the limit.
        QVERIFY(q.exec(QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 300000) "
                                      "insert into t select x, hex(randomblob(16)) from c")));
        QVERIFY(q.exec(QStringLiteral("create index t_s on t(s)")));
        // The query is finished and the connection closed so that removeDatabase finds nothing
        // still in use.
        q.finish();
        large.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("large"));

    db::DbSettings settings = m_db->settings();
    settings.sqliteFile = source;
    BackupOptions options;
    // A 1 ms limit ends the copy almost at once.
    options.timeLimitMs = 1;
    const QString file = m_dir->filePath(QStringLiteral("dp20240305.back"));
    QString error;
    QVERIFY(!AutoBackup::writeBackupFile(settings, file, &error, options));
    // Ended in the middle, not left to run to its end.
    QVERIFY2(error.contains(QLatin1String("interrupted")), qPrintable(error));
    // No file, not even a partial one, is left.
    QVERIFY(filesIn(m_dir->path()).isEmpty());
}

void TestAutoBackup::pgDumpGetsThePasswordOnlyThroughItsEnvironment()
{
    if (TestDatabase::engine() != db::Engine::Postgres)
        QSKIP("the PostgreSQL copy only");
    const QString seen = m_tools->filePath(QStringLiteral("seen"));
    BackupOptions options;
    // The script records its arguments and the PGPASSWORD it was given, then writes a
    // complete-looking archive to the --file path.
    options.pgDumpProgram = standIn(kFindOutput + "printf '%s\\n' \"$@\" > '" + seen.toUtf8() + ".args'\n"
                                    "printf '%s' \"$PGPASSWORD\" > '" + seen.toUtf8() + ".password'\n"
                                    "printf 'PGDMP complete' > \"$out\"");
    db::DbSettings settings = m_db->settings();
    // A shell given this text would run the command in it.
    const QString pwned = m_tools->filePath(QStringLiteral("pwned"));
    // The password holds a quote, a semicolon, a command substitution and non-ASCII text; any
    // shell that evaluated it would create the pwned file.
    settings.password = QStringLiteral("p'w; $(touch ") + pwned + QStringLiteral(") 密码");
    const QString file = m_dir->filePath(QStringLiteral("dp20240305.back"));
    writeOldBackup(file);

    QString error;
    QVERIFY2(AutoBackup::writeBackupFile(settings, file, &error, options), qPrintable(error));
    QCOMPARE(contentOf(file), QByteArray("PGDMP complete"));
    // The password arrives byte for byte through PGPASSWORD.
    QCOMPARE(QString::fromUtf8(contentOf(seen + QStringLiteral(".password"))), settings.password);
    const QString args = QString::fromUtf8(contentOf(seen + QStringLiteral(".args")));
    QVERIFY2(args.contains(QLatin1String("--format=custom")), qPrintable(args));
    // The non-ASCII part of the password appears in no argument.
    QVERIFY2(!args.contains(QLatin1String("密码")), qPrintable(args));
    // No shell evaluated the password.
    QVERIFY(!QFileInfo::exists(pwned));
    QCOMPARE(filesIn(m_dir->path()), QStringList{QStringLiteral("dp20240305.back")});
}

VEL_DB_TEST_MAIN(TestAutoBackup)
#include "tst_autobackup.moc"
