#include "bench/connectcase.h"

#include "bench/benchsupport.h"
#include "bench/roundtripproxy.h"
#include "db/connection.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kOurs = QStringLiteral("velbench-connect-ours");
const QString kBare = QStringLiteral("velbench-connect-bare");

bool firstQuery(const QString &connection, QString *error)
{
    QSqlQuery q(QSqlDatabase::database(connection, false));
    if (q.exec(QStringLiteral("select 1")) && q.next())
        return true;
    *error = q.lastError().text();
    return false;
}

bool bareOpen(const db::DbSettings &s, QString *error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(
        s.engine == db::Engine::Postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), kBare);
    if (s.engine == db::Engine::Postgres) {
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setDatabaseName(s.database.trimmed().toLower());
        db.setUserName(s.user);
        db.setPassword(s.password);
        db.setConnectOptions(QStringLiteral("sslmode=") + s.sslMode);
    } else {
        db.setDatabaseName(s.sqliteFile);
    }
    if (db.open())
        return true;
    *error = db.lastError().text();
    return false;
}

}  // namespace

CaseResult connectingToTheFirstQuery(BenchContext &context)
{
    CaseResult result;
    QString error;
    for (int n = 0; n < context.repeats * 3; ++n) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool ours = (n + turn) % 2 == 0;
            const QString name = ours ? kOurs : kBare;
            const qint64 tripsBefore = context.proxy ? context.proxy->roundTrips() : 0;
            QElapsedTimer timer;
            timer.start();
            const bool opened = ours ? db::openConnection(context.settings, name, &error)
                                     : bareOpen(context.settings, &error);
            if (!opened || !firstQuery(name, &error))
                return CaseResult::failed((ours ? QStringLiteral("ours: ") : QStringLiteral("bare: ")) + error);
            const double ms = benchsupport::milliseconds(timer);
            const qint64 trips = context.proxy ? context.proxy->roundTrips() - tripsBefore : 0;
            (ours ? result.ours : result.bare) << ms;
            (ours ? result.oursTrips : result.bareTrips) << trips;
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
    return result;
}
