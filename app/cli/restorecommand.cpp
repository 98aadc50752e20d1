// velctl restore: a backup file in the place of the database, with the
// access code and the safety of the backup window (checked first, a safety
// copy, the switch-over only when complete); --accept-data-loss answers the
// window's question whether every change since the backup may be lost.

#include "app/cli/commandline.h"
#include "app/cli/commands.h"

#include "app/rules/appconfig.h"
#include "maintenance/rules/databaserestore.h"
#include "maintenance/rules/restoreaccess.h"

#include <QSqlQuery>

#include <cstdio>

namespace cli {

int restore(const Arguments &args, const db::DbSettings &settings)
{
    if (args.words().size() != 1 || !args.has(QStringLiteral("--access-code")))
        return args.usage();
    // The backup window's access code, asked besides the operator's permission.
    if (!RestoreAccess::accepts(args.text(QStringLiteral("--access-code"))))
        return fail(NotAllowed, RestoreAccess::refusal());
    // The window's question, answered on the command line.
    if (!args.has(QStringLiteral("--accept-data-loss")))
        return fail(Refused, RestoreAccess::dataLossQuestion()
                                 + QStringLiteral(" (--accept-data-loss: every change since the backup is lost)"));
    const QString file = args.words().first();
    // The safety copy goes where the backups go.
    QString folder;
    {
        QSqlQuery q(database());
        if (q.exec(QStringLiteral("select F_BakPath from sysInfo")) && q.next())
            folder = q.value(0).toString().trimmed();
    }
    // The restore works on connections of its own; this one must not hold the database.
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    AppConfig config(AppConfig::locate(args.all()));
    config.load();   // a file that cannot be read keeps the defaults
    if (folder.isEmpty())
        folder = config.backupFolder();
    DatabaseRestore restore(settings, folder);
    restore.setKeptCopies(config.keptRestoreCopies());
    QString reason, safetyCopy, aside;
    if (!restore.restore(file, args.has(QStringLiteral("--end-sessions")), &reason, &safetyCopy, &aside))
        return fail(Refused, reason);
    std::printf("restored %s\nsafety copy %s\nold database kept as %s\n", qPrintable(file), qPrintable(safetyCopy),
                qPrintable(aside));
    return Done;
}

}  // namespace cli
