// A restore as a process of its own, for the tests that end one half-way or
// need another program holding the database.
//
//   restoreclient restore FILE --safety DIR [--pause STEP]   (engine options below)
//     restores FILE; with --pause it stops for good when it reaches STEP
//     (1 safety copy, 2 restoring, 3 switching) after printing "PAUSED STEP".
//     Prints "RESTORED" or "REFUSED <reason>" at the end.
//   restoreclient hold   (engine options below)
//     opens the database, prints "HELD" and waits until it is ended.
//
//   --engine sqlite --file PATH
//   --engine postgres --host H --port P --database D --user U --password W

#include "db/connection.h"
#include "maintenance/rules/databaserestore.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

#include <cstdio>

namespace {

QString option(const QStringList &args, const QString &name, const QString &fallback = QString())
{
    const int i = int(args.indexOf(name));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
}

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

[[noreturn]] void waitToBeEnded()
{
    for (;;)
        QThread::sleep(1);
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    db::DbSettings settings;
    if (option(args, QStringLiteral("--engine")) == QLatin1String("postgres")) {
        settings.engine = db::Engine::Postgres;
        settings.host = option(args, QStringLiteral("--host"));
        settings.port = option(args, QStringLiteral("--port")).toInt();
        settings.database = option(args, QStringLiteral("--database"));
        settings.user = option(args, QStringLiteral("--user"));
        settings.password = option(args, QStringLiteral("--password"));
    } else {
        settings.sqliteFile = option(args, QStringLiteral("--file"));
        settings.database = QStringLiteral("restoreclient");
    }

    if (args.value(1) == QLatin1String("hold")) {
        QString error;
        if (!db::openConnection(settings, QStringLiteral("held"), &error)) {
            say(QStringLiteral("REFUSED ") + error);
            return 1;
        }
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("held")));
        q.exec(QStringLiteral("select count(*) from OperList"));
        q.next();
        say(QStringLiteral("HELD"));
        waitToBeEnded();
    }

    const int pauseAt = option(args, QStringLiteral("--pause"), QStringLiteral("0")).toInt();
    DatabaseRestore restore(settings, option(args, QStringLiteral("--safety")));
    restore.setProgress([pauseAt](DatabaseRestore::Step step) {
        if (pauseAt > 0 && int(step) == pauseAt) {
            say(QStringLiteral("PAUSED %1").arg(pauseAt));
            waitToBeEnded();
        }
    });
    QString reason;
    if (!restore.restore(args.value(2), true, &reason)) {
        say(QStringLiteral("REFUSED ") + reason);
        return 1;
    }
    say(QStringLiteral("RESTORED"));
    return 0;
}
