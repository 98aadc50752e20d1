#include "app/gridexport.h"
#include "app/rules/backupfile.h"
#include "dbtestmain.h"
#include "scriptedmessages.h"
#include "testdatabase.h"
#include "velctlfixture.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// A backup or an export into a folder whose filesystem is full, or nearly
// full, so that the file is begun but cannot be finished. The user is told
// that the disk is full, nothing is reported as done, and no cut-off file is
// left under the final name: an earlier file of that name stays as it was.
// The folder is a 1 MiB tmpfs the test mounts: as root directly, otherwise in
// a user and mount namespace of its own (the test runs itself again inside
// one with unshare).
class TestDiskFull : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void backupLeavesNoCutOffFile_data();
    void backupLeavesNoCutOffFile();
    void gridExportLeavesNoCutOffFile_data();
    void gridExportLeavesNoCutOffFile();
    void exportToTheSpreadsheetProgramSaysTheDiskIsFull();
    void velctlBackupAndExportFailWithAMessage();

private:
    // Fills the small filesystem up to reserve bytes.
    bool fill(qint64 reserve);
    // The files in the small folder besides the filler.
    QStringList leftovers() const;
    static bool namesTheProblem(const QString &message);
    static GridSnapshot bigGrid();
    static void reserveData();

    QTemporaryDir m_mountPoint;
    bool m_mounted = false;
    QString m_folder;
};

namespace {

const char kInner[] = "VELMORA_DISKFULL_IN_NAMESPACE";
const QString kFiller = QStringLiteral("filler");

// Text that does not compress: a backup or workbook of it is as large as it.
QString noise(int length)
{
    QString s;
    s.reserve(length);
    for (int i = 0; i < length; ++i)
        s += QLatin1Char("0123456789abcdefghijklmnopqrstuvwxyz"[QRandomGenerator::global()->bounded(36)]);
    return s;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(content), content.size());
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

void TestDiskFull::initTestCase()
{
    QVERIFY(m_mountPoint.isValid());
    if (::geteuid() == 0)
        return;
    if (qEnvironmentVariableIsSet(kInner))
        QSKIP("even inside a user namespace the small filesystem cannot be mounted");
    // Not root: the same test again, as root of a user and mount namespace.
    QProcess inner;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kInner), QStringLiteral("1"));
    inner.setProcessEnvironment(env);
    inner.setProcessChannelMode(QProcess::ForwardedChannels);
    inner.start(QStringLiteral("unshare"), QStringList{QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                                                       QStringLiteral("--mount"), QCoreApplication::applicationFilePath()}
                                               + QCoreApplication::arguments().mid(1));
    if (!inner.waitForStarted() || !inner.waitForFinished(600000) || inner.exitStatus() != QProcess::NormalExit)
        QSKIP("not root, and unshare cannot give this test a mount namespace of its own");
    QCOMPARE(inner.exitCode(), 0);
    QSKIP("the cases ran inside a namespace of their own, above");
}

void TestDiskFull::init()
{
    m_folder = m_mountPoint.path();
    const QByteArray target = QFile::encodeName(m_folder);
    if (::mount("tmpfs", target.constData(), "tmpfs", 0, "size=1m") != 0)
        QSKIP(qPrintable(QStringLiteral("a 1 MiB tmpfs cannot be mounted: ") + QString::fromLocal8Bit(strerror(errno))));
    m_mounted = true;
}

void TestDiskFull::cleanup()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    m_mounted = false;
}

bool TestDiskFull::fill(qint64 reserve)
{
    const int fd = ::open(QFile::encodeName(QDir(m_folder).filePath(kFiller)).constData(), O_WRONLY | O_CREAT, 0600);
    if (fd < 0)
        return false;
    const QByteArray chunk(4096, 'x');
    qint64 size = 0;
    for (;;) {
        const ssize_t n = ::write(fd, chunk.constData(), size_t(chunk.size()));
        if (n <= 0)
            break;
        size += n;
    }
    const bool ok = errno == ENOSPC && ::ftruncate(fd, qMax<qint64>(0, size - reserve)) == 0;
    ::close(fd);
    return ok;
}

QStringList TestDiskFull::leftovers() const
{
    QStringList files = QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::Dirs);
    files.removeAll(kFiller);
    return files;
}

bool TestDiskFull::namesTheProblem(const QString &message)
{
    return message.contains(QStringLiteral("the disk is full"));
}

GridSnapshot TestDiskFull::bigGrid()
{
    GridSnapshot grid;
    for (const QString &caption : {QStringLiteral("房间号"), QStringLiteral("业主姓名"), QStringLiteral("备注")})
        grid.columns.append({caption, caption});
    for (int r = 0; r < 6000; ++r)
        grid.rows.append({QString::number(r), noise(12), noise(200)});
    return grid;
}

// More data than the small filesystem holds, in rows that do not compress.
void TestDiskFull::reserveData()
{
    QSqlDatabase db = QSqlDatabase::database();
    QVERIFY(db.transaction());
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into T_FCinfo(F_code,F_XQname,F_mem1) values(:code,'阳光小区',:memo)"));
    for (int i = 0; i < 3000; ++i) {
        q.bindValue(QStringLiteral(":code"), QString::number(i));
        q.bindValue(QStringLiteral(":memo"), noise(400));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    QVERIFY(db.commit());
}

void TestDiskFull::backupLeavesNoCutOffFile_data()
{
    QTest::addColumn<qint64>("reserve");
    QTest::newRow("full") << qint64(0);
    QTest::newRow("room for the first part") << qint64(96 * 1024);
}

void TestDiskFull::backupLeavesNoCutOffFile()
{
    QFETCH(qint64, reserve);
    TestDatabase database;
    QVERIFY(database.isValid());
    reserveData();
    const QString file = QDir(m_folder).filePath(QStringLiteral("dp20301231.back"));
    writeFile(file, "yesterday's backup");
    QVERIFY(fill(reserve));

    QString error;
    QVERIFY(!BackupFile::write(database.settings(), file, &error));
    QVERIFY2(namesTheProblem(error), qPrintable(error));
    QCOMPARE(contentOf(file), QByteArray("yesterday's backup"));
    QCOMPARE(leftovers(), QStringList{QFileInfo(file).fileName()});
}

void TestDiskFull::gridExportLeavesNoCutOffFile_data()
{
    backupLeavesNoCutOffFile_data();
}

void TestDiskFull::gridExportLeavesNoCutOffFile()
{
    QFETCH(qint64, reserve);
    const QString file = QDir(m_folder).filePath(QStringLiteral("houses.xlsx"));
    writeFile(file, "last week's list");
    QVERIFY(fill(reserve));

    QString error;
    QVERIFY(!WriteGridXlsx(bigGrid(), QStringLiteral("房产信息"), file, &error));
    QVERIFY2(namesTheProblem(error), qPrintable(error));
    QCOMPARE(contentOf(file), QByteArray("last week's list"));
    QCOMPARE(leftovers(), QStringList{QFileInfo(file).fileName()});
}

void TestDiskFull::exportToTheSpreadsheetProgramSaysTheDiskIsFull()
{
    // The workbook goes into the temporary folder, here the full one; a CSV
    // file takes its place only when it can be written whole.
    const QByteArray before = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_folder));
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", before); });
    QVERIFY(fill(96 * 1024));
    ScriptedMessages messages;
    int opened = 0;
    const DocumentOpener previous = setDocumentOpener([&](const QString &) { return ++opened, true; });
    const auto restoreOpener = qScopeGuard([&] { setDocumentOpener(previous); });

    QVERIFY2(!ExportToExcel(bigGrid(), QStringLiteral("房产信息"), true),
             qPrintable(QStringLiteral("reported as written: %1 (%2 bytes)")
                            .arg(lastExportPath())
                            .arg(QFileInfo(lastExportPath()).size())));
    QCOMPARE(opened, 0);
    QCOMPARE(messages.count(), 1);
    QVERIFY2(namesTheProblem(messages.last().text), qPrintable(messages.last().text));
    for (const QString &folder : leftovers())
        QCOMPARE(QDir(QDir(m_folder).filePath(folder)).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestDiskFull::velctlBackupAndExportFailWithAMessage()
{
    VelctlFixture office;
    QVERIFY(office.isValid());
    const VelctlFixture::Run demo =
        office.velctl({QStringLiteral("demo"), QStringLiteral("--houses"), QStringLiteral("40"), QStringLiteral("--months"),
                       QStringLiteral("2")});
    QVERIFY2(demo.exitCode == 0, qPrintable(demo.err));
    QVERIFY(fill(0));

    const VelctlFixture::Run backup = office.velctl({QStringLiteral("backup"), QStringLiteral("--to"), m_folder});
    QVERIFY(backup.exitCode != 0);
    QVERIFY2(namesTheProblem(backup.err), qPrintable(backup.err));
    for (const QString &file : {QStringLiteral("arrears.xlsx"), QStringLiteral("arrears.pdf")}) {
        const VelctlFixture::Run run = office.velctl(
            {QStringLiteral("export"), QStringLiteral("TfrmWYQKbillTJ"), QStringLiteral("--out"), QDir(m_folder).filePath(file)});
        QVERIFY2(run.exitCode != 0, qPrintable(file + QLatin1Char(' ') + run.out));
        QVERIFY2(namesTheProblem(run.err), qPrintable(file + QLatin1Char(' ') + run.err));
    }
    QCOMPARE(leftovers(), QStringList());
}

VEL_DB_TEST_MAIN(TestDiskFull)
#include "tst_diskfull.moc"
