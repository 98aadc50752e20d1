#pragma once

#include "db/connection.h"
#include "db/dbsettings.h"

#include <QSqlDatabase>
#include <QStringList>

#include <cstdio>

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

// The options that name a database to a client program; fromArguments' inverse.
inline QStringList toArguments(const db::DbSettings &s)
{
    if (s.engine == db::Engine::Sqlite)
        return {QStringLiteral("--engine"), QStringLiteral("sqlite"), QStringLiteral("--file"), s.sqliteFile,
                QStringLiteral("--database"), s.database};
    return {QStringLiteral("--engine"), QStringLiteral("postgres"), QStringLiteral("--host"), s.host,
            QStringLiteral("--port"), QString::number(s.port), QStringLiteral("--database"), s.database,
            QStringLiteral("--user"), s.user, QStringLiteral("--password"), s.password};
}

// Opens the default connection on the database the options name; says why
// not on the error output, with the program's name in front.
inline bool connectDefault(const QStringList &args, const char *program)
{
    QString error;
    if (db::openConnection(fromArguments(args), QLatin1String(QSqlDatabase::defaultConnection), &error))
        return true;
    std::fprintf(stderr, "%s: %s\n", program, qPrintable(error));
    return false;
}

}  // namespace clientsettings
