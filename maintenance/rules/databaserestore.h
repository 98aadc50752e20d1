#pragma once

#include "app/rules/backupjob.h"
#include "db/dbsettings.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class PgTools;

// Puts a backup file in the place of the configured database, safely:
//  1. the file is checked to be a complete backup of this system before
//     anything changes (SQLite: it opens, passes the integrity check and holds
//     the tables of a schema version this program knows; PostgreSQL: its rows
//     script reads through and holds nothing else, PgDataScript);
//  2. a safety copy of the current database goes into the safety folder,
//     written like every backup (BackupFile, the owner's alone);
//  3. a new database beside the current one gets the tables and indexes of
//     the backup's version, built by this program, and then the backup's rows
//     table by table: triggers, views, functions or any other statements the
//     file carries are never installed. A backup of an earlier version stays
//     of that version, and the next start offers to upgrade it;
//  4. only when that is complete does the new one take the configured name in
//     one step, and the old one is kept aside under a dated name.
// Before it starts, what earlier restores left is tidied up (RestoreLeftovers).
// A restore that is interrupted at any point leaves the configured database
// as it was or fully restored, never half.
//
// The caller closes its own connections to the database before restore().
// Other clients: on SQLite a restore is refused while another process holds
// the file; on PostgreSQL their sessions are ended only when the caller says
// the user agreed (see otherSessions()).
//
// Everything runs on connections and processes of its own, so a window may
// run it in a worker thread; the progress callback is called on that thread.
class DatabaseRestore {
public:
    enum class Step { Checking, SafetyCopy, Restoring, Switching, Done };
    using Progress = std::function<void(Step step)>;

    DatabaseRestore(const db::DbSettings &settings, const QString &safetyFolder);

    void setProgress(Progress progress) { m_progress = std::move(progress); }
    // A PostgreSQL program (pg_dump, pg_restore, psql) in place of the one
    // PgTools finds (a stand-in in the tests).
    void setPgProgram(const QString &name, const QString &path) { m_programs.insert(name, path); }
    // How long each copy and each PostgreSQL program may run; the backups' limit unless set.
    void setTimeLimit(int ms) { m_timeLimitMs = ms; }
    // How many safety copies and old databases set aside a restore keeps
    // (RestoreLeftovers tidies them up first).
    void setKeptCopies(int kept) { m_kept = kept; }

    // Step 1 alone. reason: why the file is not usable, for the user.
    bool check(const QString &file, QString *reason) const;

    // SQLite: whether another process has the database file open.
    bool heldByAnotherProcess() const;
    // PostgreSQL: the sessions on the database other than the caller's own
    // (ownPids) and the one counting; 0 on SQLite. -1 when they cannot be counted.
    int otherSessions(const QList<int> &ownPids = {}) const;
    // The server process of a PostgreSQL connection, to leave out of the count.
    static int backendPid(const QString &connectionName);

    // The whole restore. endOtherSessions: the user agreed to end the other
    // clients' sessions (PostgreSQL). On success safetyCopy names the safety
    // copy and keptAside the old database set aside.
    bool restore(const QString &file, bool endOtherSessions, QString *reason, QString *safetyCopy = nullptr,
                 QString *keptAside = nullptr);

    // Texts the user sees as the reason of a refusal.
    static const QString kNotABackup;        // the file is not a backup of this system
    static const QString kIncomplete;        // the file is damaged or cut off
    static const QString kInUse;             // another program holds the database
    static const QString kOtherSessions;     // other clients are connected

private:
    // A checked backup: the schema version it was made by, and where its
    // rows wait (SQLite: a checked copy of the file; PostgreSQL: the rows script).
    struct Checked {
        int version = 0;
        QString rows;
    };

    void report(Step step) const;
    PgTools pgTools() const;
    // Step 1 into workFolder (PostgreSQL) or beside the database (SQLite).
    bool checkFile(const QString &file, const QString &workFolder, Checked *checked, QString *reason) const;
    bool checkSqlite(const QString &file, Checked *checked, QString *reason) const;
    bool checkPostgres(const QString &file, const QString &workFolder, Checked *checked, QString *reason) const;
    bool writeSafetyCopy(QString *path, QString *reason) const;
    bool restoreSqlite(const Checked &checked, QString *reason, QString *keptAside);
    bool restorePostgres(const Checked &checked, bool endOtherSessions, QString *reason, QString *keptAside);

    db::DbSettings m_settings;
    QString m_safetyFolder;
    QHash<QString, QString> m_programs;
    int m_timeLimitMs = BackupJob::kDefaultTimeLimitMs;
    int m_kept = 5;
    Progress m_progress;
};
