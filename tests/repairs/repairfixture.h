/*
 * Inline helpers shared by the repair tests. They build parts, part uses and repairs from fixed
 * test values, save parts through repairs::PartStore with an unrestricted AreaScope, and read
 * single numbers back with SQL. number() returns -99999 when the query fails or finds no row, so
 * the stock of a missing part or the count of a missing table never equals a real value.
 */
#pragma once

#include "repairs/rules/partstore.h"
#include "repairs/rules/repairrecords.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

// Small helpers of the repair and store tests: parts created through the
// store (so that their opening stock is in the journal), repairs using them,
// and reads of what is stored.
namespace repairfixture {

// A fixed date for reported repairs and store moves, so results do not depend on the day the tests
// run.
inline const QDate kToday{2026, 12, 13};

// A part as the part window would enter it, named after its code.
inline repairs::Part part(const QString &code, const QString &area, double stock = 0, double salePrice = 10,
                          double purchasePrice = 6)
{
    repairs::Part p;
    p.code = code;
    p.name = QStringLiteral("配件") + code;
    p.type = QStringLiteral("水暖");
    p.unit = QStringLiteral("个");
    p.salePrice = salePrice;
    p.purchasePrice = purchasePrice;
    p.stock = stock;
    p.area = area;
    return p;
}

inline int addPart(QSqlDatabase db, const QString &code, const QString &area, double stock, double salePrice = 10,
                   double purchasePrice = 6)
{
    const repairs::Part p = part(code, area, stock, salePrice, purchasePrice);
    // Returns the stored part's id, or 0 when the store refuses it, which callers check with > 0.
    const RuleOutcome o = repairs::PartStore(db, AreaScope()).save(0, p, QStringLiteral("admin"), kToday);
    return o.isDone() ? o.id : 0;
}

inline repairs::RepairPart use(int partId, const QString &code, double amount, double price = 10)
{
    repairs::RepairPart p;
    // An id of 0 or less is stored as a null variant rather than as a number.
    p.partId = partId > 0 ? QVariant(partId) : QVariant();
    p.code = code;
    p.name = QStringLiteral("配件") + code;
    p.amount = amount;
    p.price = price;
    // The total is computed here, e.g. 4 at a price of 10 gives 40, so callers need not pass it.
    p.total = amount * price;
    return p;
}

inline repairs::Repair repair(const QString &area = QStringLiteral("阳光小区"), const QString &code = QStringLiteral("001"))
{
    repairs::Repair r;
    r.code = code;
    r.area = area;
    r.room = QStringLiteral("101");
    r.owner = QStringLiteral("张三");
    r.reported = kToday;
    r.serviceFee = 50;
    return r;
}

inline double number(QSqlDatabase db, const QString &sql, const QVariantMap &binds = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    // Keys are placeholders with their leading colon, as stockOf passes ":id".
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        q.bindValue(it.key(), it.value());
    if (!q.exec() || !q.next())
        return -99999;
    return q.value(0).toDouble();
}

inline double stockOf(QSqlDatabase db, int part)
{
    return number(db, QStringLiteral("select F_amount from T_PJinfo where F_ID = :id"), {{QStringLiteral(":id"), part}});
}

inline int count(QSqlDatabase db, const QString &table)
{
    // The table name is joined into the SQL, so only fixed names from the tests belong here. The
    // result is -99999 when the table cannot be read.
    return int(number(db, QStringLiteral("select count(*) from ") + table));
}

}  // namespace repairfixture
