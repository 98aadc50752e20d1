#include "app/autobackup.h"

#include "app/datamodule.h"
#include "app/rules/messages.h"
#include "db/databaseadmin.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcessEnvironment>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcBackup, "velmora.backup")

namespace {

// The hourglass while the copy is written, restored however the work ends.
class BusyCursor {
public:
    BusyCursor()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            m_set = true;
        }
    }
    ~BusyCursor()
    {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool m_set = false;
};

// pg_dump from the PATH, else the newest installed server version's.
QString findPgDump()
{
    QString exe = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
    if (!exe.isEmpty())
        return exe;
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList entries = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    std::sort(entries.begin(), entries.end(),
              [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &v : entries) {
        const QString candidate = versions.filePath(v + QStringLiteral("/bin/pg_dump"));
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return QString();
}

// Which pg_dump writes the copies.
QString pgDumpProgram(const BackupOptions &options)
{
    return options.pgDumpProgram.isEmpty() ? findPgDump() : options.pgDumpProgram;
}

// pg_dump takes its connection from the environment: the password never shows
// in the process list, and a database name is never read as a connection string.
bool dumpPostgres(const db::DbSettings &settings, const QString &file, const BackupOptions &options,
                  QString *error)
{
    const QString exe = pgDumpProgram(options);
    if (exe.isEmpty()) {
        *error = QStringLiteral("pg_dump not found");
        return false;
    }
    const QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--file=") + file,
                           QStringLiteral("--no-password"),
                           QStringLiteral("--lock-wait-timeout=%1").arg(qMax(1, options.timeLimitMs))};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), settings.host);
    env.insert(QStringLiteral("PGPORT"), QString::number(settings.port));
    env.insert(QStringLiteral("PGUSER"), settings.user);
    env.insert(QStringLiteral("PGDATABASE"), db::DatabaseAdmin(settings).serverName());
    env.insert(QStringLiteral("PGPASSWORD"), settings.password);
    env.insert(QStringLiteral("PGSSLMODE"),
               db::isValidSslMode(settings.sslMode) ? settings.sslMode : QStringLiteral("prefer"));
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    return BackupJob(options.timeLimitMs).runProgram(exe, args, env, error);
}

// A finished copy starts with its format's signature; anything else (an empty
// or cut-off file) must not replace a good backup.
bool looksComplete(const QString &file, db::Engine engine, QString *error)
{
    QFile f(file);
    const QByteArray signature = engine == db::Engine::Sqlite ? QByteArray("SQLite format 3", 16)
                                                              : QByteArray("PGDMP");
    if (f.open(QIODevice::ReadOnly) && f.read(signature.size()) == signature)
        return true;
    *error = QStringLiteral("%1 is not a complete backup").arg(file);
    return false;
}

// Flushes a file, or a folder's entries, to the disk.
bool syncToDisk(const QString &path, QString *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (!ok)
        *error = QStringLiteral("cannot flush %1 to the disk: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// Puts the complete temporary copy in the place of file in one step: whoever
// looks finds either the old backup or the new one, never none.
bool replaceAtomically(const QString &temp, const QString &file, QString *error)
{
    if (!syncToDisk(temp, error))
        return false;
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(file).constData()) != 0) {
        *error = QStringLiteral("cannot rename %1 to %2: %3").arg(temp, file, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // The rename itself must survive a power cut too.
    QString ignored;
    syncToDisk(QFileInfo(file).absolutePath(), &ignored);
    return true;
}

// The box that tells the user a backup is being written, while a window
// system is there to show it. It has no buttons: the time limit ends a copy.
class ProgressBox {
public:
    ProgressBox()
    {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return;
        m_box = new QProgressDialog(AutoBackup::kProgressText, QString(), 0, 0, QApplication::activeWindow());
        m_box->setObjectName(QStringLiteral("dlgBackupProgress"));
        m_box->setWindowModality(Qt::ApplicationModal);
        m_box->setMinimumDuration(0);
        m_box->show();
    }
    ~ProgressBox() { delete m_box; }
    ProgressBox(const ProgressBox &) = delete;
    ProgressBox &operator=(const ProgressBox &) = delete;

private:
    QPointer<QProgressDialog> m_box;
};

}  // namespace

const QString AutoBackup::kProgressText = QStringLiteral("正在备份数据库，请稍候 .....");

AutoBackup::Outcome AutoBackup::run(TdmData &data, const QDate &today, const BackupOptions &options)
{
    bool ok = false;
    const QString folder = data.LookupText(QStringLiteral("select F_BakPath from sysInfo"), {}, &ok).trimmed();
    if (!ok)
        return Outcome::Failed;

    // An empty folder would mean the working directory; it is never a backup folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        if (ShowMess(QStringLiteral("当前目录") + folder + QStringLiteral(" 不存在，是否创建！"), MessQuestion)
            == AnswerNo)
            return Outcome::Declined;
        if (folder.isEmpty() || !QDir().mkpath(folder)) {
            ShowMess(QStringLiteral("目录") + folder + QStringLiteral(" 创建失败,请检测路径是否合法!"), MessError);
            return Outcome::Failed;
        }
    }

    const QString file = fileName(folder, today);
    if (QFileInfo::exists(file))
        return Outcome::AlreadyDone;

    QString error;
    bool written = false;
    {
        const BusyCursor busy;
        written = writeBackupFile(data.ConnectionSettings(), file, &error, options);
    }
    if (!written) {
        qCWarning(lcBackup).noquote() << "backup to" << file << "failed:" << error;
        ShowMess(QStringLiteral("备份失败，请与管理员联系！"), MessError);
        return Outcome::Failed;
    }
    return Outcome::Written;
}

QString AutoBackup::fileName(const QString &folder, const QDate &day)
{
    return QDir(folder).filePath(QStringLiteral("dp") + day.toString(QStringLiteral("yyyyMMdd"))
                                 + QStringLiteral(".back"));
}

bool AutoBackup::writeBackupFile(const db::DbSettings &settings, const QString &file, QString *error,
                                 const BackupOptions &options)
{
    QString localError;
    QString &err = error ? *error : localError;
    const QFileInfo target(file);

    QTemporaryFile temp(target.absoluteDir().filePath(QStringLiteral(".dpXXXXXX.tmp")));
    temp.setAutoRemove(false);
    if (!temp.open()) {
        err = temp.errorString();
        return false;
    }
    const QString tempName = temp.fileName();
    temp.close();

    bool done = false;
    {
        const ProgressBox progress;
        done = settings.engine == db::Engine::Sqlite
                   ? BackupJob(options.timeLimitMs).copySqlite(settings.sqliteFile, tempName, &err)
                   : dumpPostgres(settings, tempName, options, &err);
    }
    if (done && looksComplete(tempName, settings.engine, &err) && replaceAtomically(tempName, file, &err))
        return true;
    QFile::remove(tempName);
    return false;
}

bool AutoBackup::writeBackupFile(QSqlDatabase db, const db::DbSettings &settings, const QString &file,
                                 QString *error)
{
    db::DbSettings source = settings;
    if (source.engine == db::Engine::Sqlite && source.sqliteFile.isEmpty())
        source.sqliteFile = db.databaseName();
    return writeBackupFile(source, file, error);
}
