#include "app/cli/commandline.h"

#include "app/rules/appconfig.h"
#include "app/rules/databasebuilder.h"
#include "db/databaseadmin.h"
#include "db/connection.h"
#include "db/schemaversion.h"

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

namespace {

// The command line never upgrades on its own: an older database waits for
// the setup tool, which takes a backup first; any other is refused.
bool schemaIsCurrent(const QString &configPath)
{
    const db::SchemaState state = db::SchemaVersion::inspect(QSqlDatabase::database());
    QString why;
    switch (state.kind) {
    case db::SchemaState::Kind::Current:
        return true;
    case db::SchemaState::Kind::Older:
        why = QStringLiteral("the database is at schema version %1 and this program needs version %2; "
                             "upgrade it first with \"velconf --upgrade\" (it takes a backup before it changes anything)")
                  .arg(state.version)
                  .arg(db::SchemaVersion::kCurrent);
        break;
    case db::SchemaState::Kind::Newer:
        why = QStringLiteral("the database is at schema version %1, made by a newer version of this program "
                             "(this one knows up to version %2); nothing was changed")
                  .arg(state.version)
                  .arg(db::SchemaVersion::kCurrent);
        break;
    default:
        why = QStringLiteral("this is not a database of this system (%1); \"velconf --install\" creates one")
                  .arg(state.differences.join(QStringLiteral("; ")));
        break;
    }
    QSqlDatabase::database().close();
    std::fprintf(stderr, "velctl: %s: %s\n", qPrintable(configPath), qPrintable(why));
    return false;
}

}  // namespace

bool connectDatabase(const QStringList &arguments, db::DbSettings *connected)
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
    if (!schemaIsCurrent(config.path()))
        return false;
    if (connected)
        *connected = settings;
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
