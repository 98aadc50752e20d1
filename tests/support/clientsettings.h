#pragma once

#include "db/dbsettings.h"

#include <QStringList>

// The options by which the tests hand a database to the small client
// programs they start (cashierclient, stockclient, restoreclient):
//   --engine sqlite --file PATH
//   --engine postgres --host H --port P --database D --user U --password W
namespace clientsettings {

inline QString option(const QStringList &args, const QString &name, const QString &fallback = QString())
{
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
}

inline db::DbSettings fromArguments(const QStringList &args)
{
    db::DbSettings settings;
    settings.engine = option(args, QStringLiteral("--engine")) == QLatin1String("postgres") ? db::Engine::Postgres
                                                                                           : db::Engine::Sqlite;
    settings.sqliteFile = option(args, QStringLiteral("--file"));
    settings.host = option(args, QStringLiteral("--host"), settings.host);
    settings.port = option(args, QStringLiteral("--port"), QString::number(settings.port)).toInt();
    settings.database = option(args, QStringLiteral("--database"));
    settings.user = option(args, QStringLiteral("--user"), settings.user);
    settings.password = option(args, QStringLiteral("--password"));
    settings.sslMode = QStringLiteral("disable");
    return settings;
}

}  // namespace clientsettings
