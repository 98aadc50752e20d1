#pragma once

#include "db/dbsettings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// What restores leave behind, kept within bounds, at the start of each
// restore:
//  - the database a restore was building when it was killed (PostgreSQL
//    "<name>_restore_<stamp>", SQLite "<file>.restore-<stamp>.tmp") goes,
//    once no session uses it and it is older than a few minutes (a restore
//    running beside this one is left alone);
//  - so do copies a backup or a restore was writing when it ended
//    (".<name>.XXXXXX.tmp" in the safety folder), after the same minutes;
//  - of the safety copies ("dp<stamp>_before_restore.back") and of the old
//    databases set aside ("<name>_old_<stamp>", "<file>.old_<stamp>") only
//    the newest stay, as many as the setting keeps and never fewer than one.
class RestoreLeftovers {
public:
    static constexpr int kKeptByDefault = 5;
    static constexpr int kSettleMinutes = 10;

    RestoreLeftovers(const db::DbSettings &settings, const QString &safetyFolder, int kept = kKeptByDefault);

    // Removes them; returns what went, one line each, for the log.
    QStringList tidy(const QDateTime &now = QDateTime::currentDateTime()) const;

private:
    QStringList tidyFiles(const QDateTime &now) const;
    QStringList tidyServer(const QDateTime &now) const;
    // The stamps name order is time order: the names beyond the newest kept.
    QStringList beyondKept(QStringList names) const;

    db::DbSettings m_settings;
    QString m_safetyFolder;
    int m_kept;
};
