#include "bench/loadcase.h"

#include "app/rules/databasebuilder.h"
#include "collection/rules/reconciliation.h"
#include "db/connection.h"
#include "db/databaseadmin.h"
#include "maintenance/rules/demoestate.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kWorkstations = 8;
constexpr int kSeconds = 30;
const QString kConnection = QStringLiteral("velbench-load");

// The deadlocks the server broke in the database so far.
int deadlocks(QSqlDatabase db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("select deadlocks from pg_stat_database where datname = current_database()")) && q.next()
               ? q.value(0).toInt()
               : -1;
}

}  // namespace

namespace {

CaseResult eightClients(BenchContext &context, const QStringList &extra)
{
    if (context.settings.engine != db::Engine::Postgres) {
        std::fprintf(stderr, "velbench: the load of eight workstations runs on PostgreSQL only\n");
        return {};
    }
    // A database of its own: the load changes the estate the other cases share.
    db::DbSettings settings = context.settings;
    settings.database = QStringLiteral("velbench_load_%1").arg(QCoreApplication::applicationPid());
    // Made and checked directly; only the workstations go through a proxy.
    db::DbSettings direct = context.directSettings;
    direct.database = settings.database;
    QTemporaryDir folder;
    QString error;
    if (!DatabaseBuilder::create(direct, QDir(folder.path()).filePath(QStringLiteral("backup")), &error))
        return CaseResult::failed(QStringLiteral("cannot create the load's database: ") + error);
    const auto dropped = qScopeGuard([&] {
        if (QSqlDatabase::contains(kConnection)) {
            QSqlDatabase::database(kConnection, false).close();
            QSqlDatabase::removeDatabase(kConnection);
        }
        db::DatabaseAdmin(direct).drop(nullptr);
    });
    if (!db::openConnection(direct, kConnection, &error))
        return CaseResult::failed(error);
    QSqlDatabase db = QSqlDatabase::database(kConnection);
    maintenance::DemoRequest request;
    request.houses = qBound(100, context.houses / 100 * 100, 1200);
    request.months = 6;
    maintenance::DemoSummary made;
    if (!maintenance::DemoEstate().create(db, request, &made, &error))
        return CaseResult::failed(QStringLiteral("cannot make the demonstration estate: ") + error);
    const int deadlocksBefore = deadlocks(db);

    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("loadclient"));
    QList<QProcess *> clients;
    const auto ended = qScopeGuard([&] { qDeleteAll(clients); });
    for (int seed = 1; seed <= kWorkstations; ++seed) {
        auto *p = new QProcess;
        clients << p;
        p->start(program, QStringList{QStringLiteral("--seconds"), QString::number(kSeconds), QStringLiteral("--seed"),
                           QString::number(seed), QStringLiteral("--engine"), QStringLiteral("postgres"),
                           QStringLiteral("--host"), settings.host, QStringLiteral("--port"),
                           QString::number(settings.port), QStringLiteral("--database"),
                           db::DatabaseAdmin(settings).serverName(), QStringLiteral("--user"), settings.user,
                           QStringLiteral("--password"), settings.password} + extra);
    }
    int actions = 0, payments = 0;
    QStringList errors;
    for (QProcess *p : std::as_const(clients)) {
        if (!p->waitForFinished((kSeconds + 300) * 1000) || p->exitStatus() != QProcess::NormalExit
            || p->exitCode() != 0)
            return CaseResult::failed(QStringLiteral("a workstation failed: ") + QString::fromLocal8Bit(p->readAllStandardError()));
        for (const QString &line : QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList w = line.split(QLatin1Char(' '));
            if (w.value(0) == QLatin1String("DONE"))
                actions += w.value(2).toInt();
            else if (w.value(0) == QLatin1String("PAYMENTS"))
                payments += w.value(1).toInt();
            else
                errors << line;
        }
    }
    std::fprintf(stderr, "velbench: load of %d workstations on %d houses for %d s: %d actions, %d payments, "
                 "%d deadlocks broken by the server\n",
                 kWorkstations, made.estate.houses, kSeconds, actions, payments, deadlocks(db) - deadlocksBefore);
    if (!errors.isEmpty())
        return CaseResult::failed(QStringLiteral("%1 errors, the first: %2").arg(errors.size()).arg(errors.first()));
    const QStringList problems = collection::Reconciliation(db).problems();
    if (!problems.isEmpty())
        return CaseResult::failed(QStringLiteral("the money does not reconcile: ") + problems.first());
    CaseResult result;
    result.unit = QStringLiteral("pay/s");
    result.ours << double(payments) / kSeconds;
    return result;
}

}  // namespace

CaseResult loadOfEightWorkstations(BenchContext &context)
{
    return eightClients(context, {});
}

CaseResult paymentsOfEightCashDesks(BenchContext &context)
{
    return eightClients(context, {QStringLiteral("--only"), QStringLiteral("pay")});
}
