#pragma once

#include "app/rules/appconfig.h"
#include "db/dbsettings.h"
#include "db/schemaversion.h"

#include <QString>

// Brings a database made by an earlier version forward to this program's
// schema, for the client's question and the setup tool alike: first a
// backup through the same complete-or-nothing file as every backup, then the
// upgrade steps in one transaction. Nothing is changed when the backup fails,
// and a failed step leaves the database as it was beside its backup.
class DatabaseUpgrade {
public:
    static const QString kAskToUpgrade;    // "数据库版本较旧（%1），需要升级到%2。升级前将自动备份，是否继续？"
    static const QString kUpgrading;       // "正在备份并升级数据库，请稍候 ....."
    static const QString kUpgraded;        // "数据库已升级到版本%1。…"
    static const QString kUpgradeFailed;   // "数据库升级失败，…"
    static const QString kBackupFailed;    // "升级前的备份失败，…"
    static const QString kNewerDatabase;   // "该数据库由较新版本创建…"
    static const QString kUnrecognised;    // "该数据库的结构与本系统的任何版本都不符…"
    static const QString kAlreadyCurrent;  // "数据库已是版本%1，无需升级。"

    struct Outcome {
        bool ok = false;
        int from = 0;          // the version found
        int to = 0;            // the version reached
        QString backupFile;    // the copy taken first; empty when none was needed or made
        bool backupFailed = false;
        QString error;         // why not; the database is unchanged
    };

    // backupFolder: where the copy goes when the settings row names no folder.
    static Outcome run(const db::DbSettings &settings, const QString &backupFolder);
    // The same for the database a Config.ini names.
    static Outcome run(const AppConfig &config);
    // What to tell the user of an outcome.
    static QString describe(const Outcome &outcome);

    // The message that refuses a database in this state; empty for the
    // current and older versions, which a program can work with or upgrade.
    static QString refusal(const db::SchemaState &state);
};
