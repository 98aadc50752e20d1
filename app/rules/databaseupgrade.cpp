/*
 * Brings an existing database to the current schema in a fixed order. It inspects the database on
 * a short-lived connection and refuses a newer or unrecognised schema. It then writes a backup and
 * runs the upgrade on a second connection. Outcome carries the versions, the backup file and the
 * error, and describe turns it into the user's message. The constants are message templates with %
 * arguments.
 */
#include "app/rules/databaseupgrade.h"

#include "app/rules/backupfile.h"
#include "app/rules/backupfolder.h"
#include "db/connection.h"
#include "db/upgrade/schemaupgrade.h"

#include <QDateTime>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>

const QString DatabaseUpgrade::kAskToUpgrade =
    QStringLiteral("数据库版本较旧（%1），需要升级到%2。升级前将自动备份，是否继续？");
const QString DatabaseUpgrade::kUpgrading = QStringLiteral("正在备份并升级数据库，请稍候 .....");
const QString DatabaseUpgrade::kUpgraded = QStringLiteral("数据库已升级到版本%1。\n升级前的备份：%2");
const QString DatabaseUpgrade::kUpgradeFailed =
    QStringLiteral("数据库升级失败，数据库没有任何改动。\n升级前的备份：%1\n%2");
const QString DatabaseUpgrade::kBackupFailed = QStringLiteral("升级前的备份失败，数据库没有升级。\n%1");
const QString DatabaseUpgrade::kNewerDatabase =
    QStringLiteral("该数据库由较新版本创建（版本%1），本程序只能使用版本%2的数据库，请安装新版本的程序。");
const QString DatabaseUpgrade::kUnrecognised =
    QStringLiteral("该数据库的结构与本系统的任何版本都不符，不能使用：\n%1");
const QString DatabaseUpgrade::kAlreadyCurrent = QStringLiteral("数据库已是版本%1，无需升级。");

QString DatabaseUpgrade::refusal(const db::SchemaState &state)
{
    using Kind = db::SchemaState::Kind;
    switch (state.kind) {
    case Kind::Newer:
        // The chained arg calls fill %1 with the database's version and %2 with the current
        // version.
        return kNewerDatabase.arg(state.version).arg(db::SchemaVersion::kCurrent);
    case Kind::Unrecognised:
        // The first few differences say enough; a long list would not fit a box.
        return kUnrecognised.arg(state.differences.mid(0, 12).join(QLatin1Char('\n')));
    default:
        return QString();
    }
}

DatabaseUpgrade::Outcome DatabaseUpgrade::run(const db::DbSettings &settings, const QString &backupFolder)
{
    Outcome o;
    db::SchemaState state;
    QString folder = backupFolder;
    // For an Older database, a non-blank backup folder stored in sysInfo replaces the configured
    // one. A failed read keeps the configured folder.
    const bool inspected = db::withOwnConnection(settings, QStringLiteral("vel_upgrade_"), &o.error, [&](QSqlDatabase &db) {
        state = db::SchemaVersion::inspect(db);
        QSqlQuery q(db);
        if (state.kind == db::SchemaState::Kind::Older && q.exec(QStringLiteral("select F_BakPath from sysInfo"))
            && q.next() && !q.value(0).toString().trimmed().isEmpty())
            folder = q.value(0).toString().trimmed();
        return true;
    });
    // Here the connection could not be used; the error has already gone into o.error, and ok stays
    // false.
    if (!inspected)
        return o;
    o.from = o.to = state.version;
    // A current database gives ok with from equal to to, which describe reports as already
    // current.
    if (state.kind == db::SchemaState::Kind::Current) {
        o.ok = true;
        return o;
    }
    if (state.kind != db::SchemaState::Kind::Older) {
        o.error = refusal(state);
        // A kind with no refusal text falls back to the raw list of differences.
        if (o.error.isEmpty())
            o.error = state.differences.join(QLatin1Char('\n'));
        return o;
    }

    if (!BackupFolder::make(folder, &o.error)) {
        o.backupFailed = true;
        return o;
    }
    // The timestamp to the second gives each attempt its own backup file.
    const QString file = QDir(folder).filePath(
        QStringLiteral("dp%1_before_upgrade.back")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    // Any backup failure stops the run before the database is touched, and backupFailed selects
    // the kBackupFailed text.
    if (!BackupFile::write(settings, file, &o.error)) {
        o.backupFailed = true;
        return o;
    }
    o.backupFile = file;

    // The lambda sets ok, to and error itself; on failure to stays at from.
    db::withOwnConnection(settings, QStringLiteral("vel_upgrade_"), &o.error, [&](QSqlDatabase &db) {
        const db::SchemaUpgrade::Result result = db::SchemaUpgrade::run(db);
        o.ok = result.ok;
        o.to = result.ok ? result.to : o.from;
        o.error = result.error;
        return result.ok;
    });
    return o;
}

DatabaseUpgrade::Outcome DatabaseUpgrade::run(const AppConfig &config)
{
    db::DbSettings settings;
    Outcome o;
    // A configuration that cannot be turned into settings returns with its error and ok false.
    if (!config.toDbSettings(&settings, &o.error))
        return o;
    return run(settings, config.backupFolder());
}

QString DatabaseUpgrade::describe(const Outcome &o)
{
    const QString backup = QDir::toNativeSeparators(o.backupFile);
    // The checks run in order: success first, then a failed backup, then a failed upgrade that
    // names its backup. Anything else is an inspection error or a refusal, shown as is.
    if (o.ok)
        return o.from == o.to ? kAlreadyCurrent.arg(o.to) : kUpgraded.arg(o.to).arg(backup);
    if (o.backupFailed)
        return kBackupFailed.arg(o.error);
    if (!o.backupFile.isEmpty())
        return kUpgradeFailed.arg(backup, o.error);
    return o.error;
}
