#include "app/cli/commandline.h"

#include "app/rules/appconfig.h"
#include "app/rules/databasebuilder.h"
#include "db/databaseadmin.h"
#include "db/connection.h"

#include <QJsonDocument>

#include <cmath>
#include <cstdio>

namespace cli {

Arguments::Arguments(const QStringList &arguments, const QStringList &switches)
{
    // arguments: program, subcommand, then the subcommand's own.
    for (int i = 2; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (!a.startsWith(QLatin1String("--"))) {
            m_words << a;
        } else if (switches.contains(a) || i + 1 >= arguments.size()) {
            m_options.insert(a, QString());
        } else {
            m_options.insert(a, arguments.at(++i));
        }
    }
}

QString Arguments::text(const QString &name, const QString &fallback) const
{
    return m_options.value(name, fallback);
}

std::optional<QDate> Arguments::date(const QString &name, const QDate &fallback, QString *error) const
{
    if (!has(name))
        return fallback;
    const QDate d = QDate::fromString(text(name), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) {
        *error = QStringLiteral("%1 wants a date as yyyy-MM-dd, not \"%2\"").arg(name, text(name));
        return std::nullopt;
    }
    return d;
}

std::optional<double> Arguments::number(const QString &name, double fallback, QString *error) const
{
    if (!has(name))
        return fallback;
    bool ok = false;
    const double value = text(name).toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0 || value > 1e12) {
        *error = QStringLiteral("%1 wants an amount of money, not \"%2\"").arg(name, text(name));
        return std::nullopt;
    }
    return value;
}

bool connectDatabase(const QStringList &arguments)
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

bool connectCreatingDatabase(const QStringList &arguments, bool *created)
{
    *created = false;
    AppConfig config(AppConfig::locate(arguments));
    QString error;
    db::DbSettings settings;
    bool found = false;
    if (!config.load(&error) || !config.toDbSettings(&settings, &error)
        || !db::DatabaseAdmin(settings).exists(&found, &error)
        || (!found && !DatabaseBuilder::create(settings, config.backupFolder(), &error))) {
        std::fprintf(stderr, "velctl: cannot create the database of %s: %s\n", qPrintable(config.path()),
                     qPrintable(error));
        return false;
    }
    *created = !found;
    return connectDatabase(arguments);
}

QSqlDatabase database()
{
    return QSqlDatabase::database();
}

void report(const Arguments &arguments, const QString &line, const QJsonObject &json)
{
    if (arguments.has(QStringLiteral("--json")))
        std::printf("%s\n", QJsonDocument(json).toJson(QJsonDocument::Compact).constData());
    else
        std::printf("%s\n", qPrintable(line));
}

int fail(Exit code, const QString &message)
{
    std::fprintf(stderr, "velctl: %s\n", qPrintable(message));
    return code;
}

}  // namespace cli
