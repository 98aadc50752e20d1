/*
 * Creates an empty database, fills it with tables and seed rows on a connection of its own, then
 * drops the database again if filling failed.
 */
#include "app/rules/databasebuilder.h"

#include "db/connection.h"
#include "db/databaseadmin.h"
#include "db/schema.h"

#include <QSqlDatabase>
#include <QUuid>

bool DatabaseBuilder::create(const db::DbSettings &settings, const QString &backupFolder, QString *error)
{
    const db::DatabaseAdmin admin(settings);
    if (!admin.createEmpty(error))
        return false;

    // A new UUID in the name keeps this connection apart from every other registered one.
    const QString name = QStringLiteral("vel_build_") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        ok = db::openConnection(settings, name, error);
        if (ok) {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            ok = db::createSchema(db, error) && db::seedSystemRows(db, error, backupFolder);
            db.close();
        }
    }
    // The block has ended by this point, so no QSqlDatabase handle is still alive when Qt removes
    // the connection.
    QSqlDatabase::removeDatabase(name);
    if (!ok)
        admin.drop(nullptr);
    return ok;
}
