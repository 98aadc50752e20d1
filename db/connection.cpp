#include "db/connection.h"

#include "db/preparedstatements.h"
#include "db/schema.h"
#include "db/transactionguard.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <optional>

namespace db {

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The settings of every open connection, by name, for reopening it.
// Connections may be opened on other threads (a backup, a test's client).
QMutex g_openedLock;
QHash<QString, DbSettings> g_opened;

void rememberSettings(const QString &connectionName, const DbSettings &settings)
{
    const QMutexLocker locker(&g_openedLock);
    g_opened.insert(connectionName, settings);
}

std::optional<DbSettings> rememberedSettings(const QString &connectionName)
{
    const QMutexLocker locker(&g_openedLock);
    const auto it = g_opened.constFind(connectionName);
    return it == g_opened.constEnd() ? std::nullopt : std::optional<DbSettings>(*it);
}

// What every new session of the system needs, on a connection just opened.
bool prepareSession(QSqlDatabase &db, const DbSettings &settings, QString *error)
{
    if (settings.engine == Engine::Sqlite) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    QString schemaError;
    if (!createScratchTables(db, &schemaError))
        return fail(error, schemaError);
    return true;
}

// A round trip that only a working session answers. A session inside a
// failed transaction answers too, with its refusal: it is there, and its
// transaction belongs to whoever began it.
bool reachesServer(QSqlDatabase &db)
{
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    return q.exec(QStringLiteral("select 1")) || q.lastError().nativeErrorCode() == QLatin1String("25P02");
}

}  // namespace

QString postgresConnectOptions(const DbSettings &settings)
{
    const QString sslMode = isValidSslMode(settings.sslMode) ? settings.sslMode : QStringLiteral("prefer");
    // The session's settings travel with the connection request rather than
    // one statement each after it: on a server far away each is a round trip.
    // A number from the settings, never text from outside.
    const QString session = QStringLiteral("options='-c client_min_messages=warning -c standard_conforming_strings=on "
                                           "-c lock_timeout=%1'")
                                .arg(qMax(0, settings.lockTimeoutMs));
    return QStringLiteral("connect_timeout=5;keepalives=1;keepalives_idle=60;keepalives_interval=10;"
                          "keepalives_count=5;sslmode=")
           + sslMode + QLatin1Char(';') + session;
}

bool openConnection(const DbSettings &settings, const QString &connectionName, QString *error)
{
    if (settings.database.trimmed().isEmpty())
        return fail(error, QStringLiteral("database name is empty"));

    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::removeDatabase(connectionName);

    QSqlDatabase db;
    if (settings.engine == Engine::Sqlite) {
        // The embedded database must exist already: opening never creates one.
        if (!QFileInfo::exists(settings.sqliteFile))
            return fail(error, QStringLiteral("database file %1 does not exist").arg(settings.sqliteFile));
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(settings.sqliteFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qMax(0, settings.busyTimeoutMs)));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        db.setHostName(settings.host);
        db.setPort(settings.port);
        db.setDatabaseName(settings.database.trimmed().toLower());
        db.setUserName(settings.user);
        db.setPassword(settings.password);
        db.setConnectOptions(postgresConnectOptions(settings));
    }
    if (!db.open()) {
        const QString text = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return fail(error, text);
    }

    if (!prepareSession(db, settings, error)) {
        db.close();
        return false;
    }
    rememberSettings(connectionName, settings);
    return true;
}

bool withOwnConnection(const DbSettings &settings, const QString &prefix, QString *error,
                       const std::function<bool(QSqlDatabase &)> &fn)
{
    const QString name = prefix + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    if (openConnection(settings, name, error)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        ok = fn(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool reviveConnection(QSqlDatabase db, QString *error)
{
    const std::optional<DbSettings> known = rememberedSettings(db.connectionName());
    if (!known || known->engine != Engine::Postgres)
        return fail(error, QStringLiteral("not a connection to a server"));
    if (TransactionGuard::isOpenOn(db.connectionName()))
        return fail(error, QStringLiteral("a transaction is open on the connection"));
    if (reachesServer(db))
        return false;
    const DbSettings settings = *known;
    // The old session's prepared statements went with it.
    PreparedStatement::forget(db);
    // The same connection object, so that every holder of it is served again.
    db.close();
    if (!db.open())
        return fail(error, db.lastError().text());
    if (!prepareSession(db, settings, error)) {
        db.close();
        return false;
    }
    return true;
}

}  // namespace db
