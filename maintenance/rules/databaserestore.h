#pragma once

#include "db/dbsettings.h"

#include <QList>
#include <QString>

#include <functional>

// Puts a backup file in the place of the configured database, safely:
//  1. the file is checked to be a complete backup of this system before
//     anything changes (SQLite: it opens, passes the integrity check and holds
//     every table of the system; PostgreSQL: pg_restore reads it through);
//  2. a safety copy of the current database goes into the safety folder;
//  3. the backup is restored into a new file or database beside the current one;
//  4. only when that is complete does the new one take the configured name in
//     one step, and the old one is kept aside under a dated name.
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
    // PostgreSQL programs; empty: the ones installed here.
    void setPgTools(const QString &pgDump, const QString &pgRestore);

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
    void report(Step step) const;
    bool checkSqlite(const QString &file, const QString &copy, QString *reason) const;
    bool checkPostgres(const QString &file, QString *reason) const;
    bool writeSafetyCopy(QString *path, QString *reason) const;
    bool restoreSqlite(const QString &file, QString *reason, QString *keptAside);
    bool restorePostgres(const QString &file, bool endOtherSessions, QString *reason, QString *keptAside);
    QString pgTool(const QString &name) const;

    db::DbSettings m_settings;
    QString m_safetyFolder;
    QString m_pgDump;
    QString m_pgRestore;
    Progress m_progress;
};
