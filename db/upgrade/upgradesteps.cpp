#include "db/upgrade/upgradesteps.h"

#include "db/ddlbuilder.h"
#include "db/dialect.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace db {

namespace {

bool fail(QSqlQuery &q, const QString &sql, QString *error)
{
    if (error)
        *error = q.lastError().text() + QStringLiteral(" [") + sql + QLatin1Char(']');
    return false;
}

bool run(QSqlDatabase db, const QString &sql, const QVariantList &values, QString *error)
{
    QSqlQuery q(db);
    // PostgreSQL prepares no DDL: a statement without values goes as it is.
    if (values.isEmpty())
        return q.exec(sql) || fail(q, sql, error);
    if (!q.prepare(sql))
        return fail(q, sql, error);
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec() || fail(q, sql, error);
}

bool createTable(QSqlDatabase db, const TableDef &table, QString *error)
{
    const DdlBuilder ddl(Dialect::of(db));
    QStringList statements{ddl.createTable(table)};
    statements += ddl.createIndexes(table);
    for (const QString &sql : statements)
        if (!run(db, sql, {}, error))
            return false;
    return true;
}

QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Version 2: the money trail. The money already stored gets opening lines,
// so that the trail adds up from the first day: one line for each receipt
// with its amount, one for each prepayment account with its balance. They
// name the upgrade instead of an operator, as lines carried over.
bool addMoneyTrail(QSqlDatabase db, QString *error)
{
    TableDef trail("T_moneyTrail");
    trail.id()
        .text("F_time", 19)
        .text("F_OperName")
        .integer("F_mainID")
        .text("F_receipt")
        .text("F_kind")
        .real("F_amount")
        .index({"F_mainID"})
        .index({"F_receipt"});
    if (!createTable(db, trail, error))
        return false;
    // A program of the version before still takes payments without a trail:
    // none may land between the opening lines and the commit.
    if (Dialect::of(db).isPostgres()
        && !run(db, QStringLiteral("LOCK TABLE T_wyFKrec, T_YSKrec IN SHARE MODE"), {}, error))
        return false;
    const QString time = now();
    const QString carriedOver = QStringLiteral("升级结转");
    return run(db,
               QStringLiteral("insert into T_moneyTrail (F_time, F_OperName, F_mainID, F_receipt, F_kind, F_amount) "
                              "select CAST(? AS text), CAST(? AS text), F_mainID, F_code, CAST(? AS text), "
                              "COALESCE(F_FKprice, 0) from T_wyFKrec order by F_ID"),
               {time, carriedOver, QStringLiteral("收款")}, error)
        && run(db,
               QStringLiteral("insert into T_moneyTrail (F_time, F_OperName, F_mainID, F_receipt, F_kind, F_amount) "
                              "select CAST(? AS text), CAST(? AS text), F_mainID, NULL, CAST(? AS text), "
                              "sum(COALESCE(F_price, 0) * COALESCE(F_operFlag, 0)) "
                              "from T_YSKrec group by F_mainID order by F_mainID"),
               {time, carriedOver, QStringLiteral("预收款")}, error);
}

// Version 3: the database records its own schema version.
bool addVersionTable(QSqlDatabase db, QString *error)
{
    TableDef version("sysVersion");
    version.id()
        .integer("F_version")
        .text("F_time", 19)
        .text("F_note", 255);
    return createTable(db, version, error);
}

}  // namespace

const QList<UpgradeStep> &upgradeSteps()
{
    static const QList<UpgradeStep> steps{
        {2, QStringLiteral("资金流水"), addMoneyTrail},
        {3, QStringLiteral("数据库版本记录"), addVersionTable},
    };
    return steps;
}

}  // namespace db
