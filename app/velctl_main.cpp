// velctl: the command line for scripts and cron jobs. It works on the
// database of a Config.ini with the same rule classes as the windows, and
// needs no display.
//
//   velctl reconcile [--config PATH]   checks that the money stored agrees
//                                      with itself; exit 0 for "0 problems"
//   velctl restore FILE [--config PATH] [--end-sessions]
//                                      restores a backup file safely (see
//                                      DatabaseRestore); other PostgreSQL
//                                      clients are ended only with --end-sessions

#include "app/rules/appconfig.h"
#include "collection/rules/reconciliation.h"
#include "db/connection.h"
#include "maintenance/rules/databaserestore.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstdio>
#include <functional>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: velctl reconcile [--config PATH]\n"
                         "       velctl restore FILE [--config PATH] [--end-sessions]\n");
    return 2;
}

bool connect(const QStringList &arguments)
{
    AppConfig config(AppConfig::locate(arguments));
    QString error;
    db::DbSettings settings;
    if (!config.load(&error) || !config.toDbSettings(&settings, &error)
        || !db::openConnection(settings, QLatin1String(QSqlDatabase::defaultConnection), &error)) {
        std::fprintf(stderr, "velctl: cannot open the database of %s: %s\n", qPrintable(config.path()),
                     qPrintable(error));
        return false;
    }
    return true;
}

int reconcile(const QStringList &arguments)
{
    if (!connect(arguments))
        return 3;
    bool ok = false;
    const QStringList problems = collection::Reconciliation(QSqlDatabase::database()).problems(&ok);
    if (!ok) {
        std::fprintf(stderr, "velctl: %s\n", qPrintable(problems.value(0)));
        return 3;
    }
    for (const QString &problem : problems)
        std::printf("%s\n", qPrintable(problem));
    std::printf("%lld problems\n", static_cast<long long>(problems.size()));
    return problems.isEmpty() ? 0 : 1;
}

// Exit 0 when restored, 1 when refused (the reason is printed), 2 for a
// missing file argument, 3 when the database cannot be opened.
int restore(const QStringList &arguments)
{
    const QString file = arguments.value(2);
    if (file.isEmpty() || file.startsWith(QLatin1String("--")))
        return usage();
    AppConfig config(AppConfig::locate(arguments));
    QString error;
    db::DbSettings settings;
    if (!config.load(&error) || !config.toDbSettings(&settings, &error)) {
        std::fprintf(stderr, "velctl: %s: %s\n", qPrintable(config.path()), qPrintable(error));
        return 3;
    }
    // The safety copy goes where the backups go.
    QString folder;
    {
        if (!connect(arguments))
            return 3;
        QSqlQuery q(QSqlDatabase::database());
        if (q.exec(QStringLiteral("select F_BakPath from sysInfo")) && q.next())
            folder = q.value(0).toString().trimmed();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    if (folder.isEmpty())
        folder = config.backupFolder();
    DatabaseRestore restore(settings, folder);
    QString reason, safetyCopy, aside;
    if (!restore.restore(file, arguments.contains(QStringLiteral("--end-sessions")), &reason, &safetyCopy, &aside)) {
        std::fprintf(stderr, "velctl: %s\n", qPrintable(reason));
        return 1;
    }
    std::printf("restored %s\nsafety copy %s\nold database kept as %s\n", qPrintable(file), qPrintable(safetyCopy),
                qPrintable(aside));
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QList<QPair<QString, std::function<int(const QStringList &)>>> commands{
        {QStringLiteral("reconcile"), reconcile},
        {QStringLiteral("restore"), restore},
    };
    if (arguments.size() < 2)
        return usage();
    for (const auto &[name, run] : commands)
        if (arguments.at(1) == name)
            return run(arguments);
    return usage();
}
