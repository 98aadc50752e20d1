#pragma once

#include "db/ddlbuilder.h"
#include "db/dialect.h"
#include "db/tabledef.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>

// Small tables of the tests' own, made the way the schema makes the real ones:
// a master T_tstOrder (F_code, F_name) and its lines T_tstLine (F_code of the
// order, F_item, F_qty, F_price, F_total; F_item unique within an order).
namespace smalltables {

inline bool create(QSqlDatabase db)
{
    db::TableDef orders("T_tstOrder");
    orders.id().text("F_code").text("F_name").uniqueIndex({"F_code"});
    db::TableDef lines("T_tstLine");
    lines.id().text("F_code").text("F_item").real("F_qty").real("F_price").real("F_total").uniqueIndex(
        {"F_code", "F_item"});
    const db::DdlBuilder ddl(db::Dialect::of(db));
    QSqlQuery q(db);
    for (const db::TableDef &t : {orders, lines}) {
        if (!q.exec(ddl.createTable(t)))
            return false;
        for (const QString &index : ddl.createIndexes(t))
            if (!q.exec(index))
                return false;
    }
    return true;
}

inline bool addOrder(QSqlDatabase db, const QString &code, const QString &name)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into T_tstOrder(F_code, F_name) values(:c, :n)"));
    q.bindValue(QStringLiteral(":c"), code);
    q.bindValue(QStringLiteral(":n"), name);
    return q.exec();
}

inline bool addLine(QSqlDatabase db, const QString &order, const QString &item, double qty, double price)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into T_tstLine(F_code, F_item, F_qty, F_price, F_total) "
                             "values(:c, :i, :q, :p, :t)"));
    q.bindValue(QStringLiteral(":c"), order);
    q.bindValue(QStringLiteral(":i"), item);
    q.bindValue(QStringLiteral(":q"), qty);
    q.bindValue(QStringLiteral(":p"), price);
    q.bindValue(QStringLiteral(":t"), qty * price);
    return q.exec();
}

// "item:qty:total" of every line of an order, by item.
inline QStringList lines(QSqlDatabase db, const QString &order)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select F_item, F_qty, F_total from T_tstLine where F_code = :c order by F_item"));
    q.bindValue(QStringLiteral(":c"), order);
    QStringList out;
    if (q.exec())
        while (q.next())
            out << QStringLiteral("%1:%2:%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    return out;
}

}  // namespace smalltables
