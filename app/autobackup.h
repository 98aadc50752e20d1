#pragma once

#include "app/rules/backupfile.h"
#include "db/dbsettings.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

class TdmData;

// The daily automatic backup of the database into the backup folder kept in
// sysInfo, and the writing of one backup file, shared with the backup window.
// At most one automatic backup is made per day: "dp" + yyyyMMdd + ".back".
class AutoBackup {
public:
    enum class Outcome {
        Written,        // a new file was written
        AlreadyDone,    // today's file exists already
        Declined,       // the folder is missing and the user did not want it created
        Failed          // reported to the user
    };

    // The text of the box shown while a copy is written.
    static const QString kProgressText;

    // Runs the automatic backup for the given day with the data module's
    // connection settings. Everything the user needs to know is shown
    // through the message boxes; the outcome is for the caller and the tests.
    static Outcome run(TdmData &data, const QDate &today = QDate::currentDate(),
                       const BackupOptions &options = BackupOptions());

    // The file of a day's backup in folder.
    static QString fileName(const QString &folder, const QDate &day);

    // Writes a complete copy of the configured database to file (see
    // BackupFile::write) while a progress box shows and the event loop runs.
    static bool writeBackupFile(const db::DbSettings &settings, const QString &file, QString *error,
                                const BackupOptions &options = BackupOptions());
    // The same for callers that hold the connection: an SQLite copy is read
    // from the connection's file when the settings name none.
    static bool writeBackupFile(QSqlDatabase db, const db::DbSettings &settings, const QString &file,
                                QString *error);
};
