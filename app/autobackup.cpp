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
    const ProgressBox progress;
    return BackupFile::write(settings, file, error, options);
}

bool AutoBackup::writeBackupFile(QSqlDatabase db, const db::DbSettings &settings, const QString &file,
                                 QString *error)
{
    db::DbSettings source = settings;
    if (source.engine == db::Engine::Sqlite && source.sqliteFile.isEmpty())
        source.sqliteFile = db.databaseName();
    return writeBackupFile(source, file, error);
}
