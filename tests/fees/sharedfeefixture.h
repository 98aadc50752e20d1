#pragma once

#include "../estate/estatefixture.h"
#include "db/dialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// Rows for the shared-meter and shared-fee tests, written straight into the
// test database, and a refusal the database makes in the middle of a write.
namespace sharedfeefixture {

using estatefixture::insertRow;

inline const QString kUsage = QStringLiteral("按用量");
inline const QString kWater = QStringLiteral("水费");
inline const QString kPower = QStringLiteral("电费");
inline const QString kSunny = QStringLiteral("阳光小区");

inline void run(const QString &sql)
{
    QSqlQuery q;
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QLatin1Char(' ') + sql));
}

inline QString text(const QString &sql)
{
    QSqlQuery q;
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("<none>");
    return q.value(0).toString();
}

inline QStringList column(const QString &sql)
{
    QStringList out;
    QSqlQuery q;
    if (!q.exec(sql))
        return {QStringLiteral("<failed>")};
    while (q.next())
        out << q.value(0).toString();
    return out;
}

inline int addItem(const QString &name, double price, const QString &kind = kUsage)
{
    return insertRow(QStringLiteral("T_FYinfo"), {{QStringLiteral("F_code"), name},
                                                  {QStringLiteral("F_name"), name},
                                                  {QStringLiteral("F_SFtype"), kind},
                                                  {QStringLiteral("F_SFprice"), price}});
}

// A sold house with its owner "业主" + building + "-" + room.
inline int addHouse(const QString &building, const QString &room, const QString &area = kSunny,
                    const QString &status = QStringLiteral("已入住"))
{
    return insertRow(QStringLiteral("T_FCinfo"),
                     {{QStringLiteral("F_XQname"), area},
                      {QStringLiteral("F_LDcode"), building},
                      {QStringLiteral("F_code"), room},
                      {QStringLiteral("F_curStatus"), status},
                      {QStringLiteral("F_FZname"), QStringLiteral("业主") + building + QLatin1Char('-') + room}});
}

// A shared meter with households, given by house id.
inline int addMeter(const QString &code, const QString &name, const QString &feeItem, double reading,
                    const QList<int> &houses)
{
    const int id = insertRow(QStringLiteral("T_GTinfo"), {{QStringLiteral("F_code"), code},
                                                          {QStringLiteral("F_name"), name},
                                                          {QStringLiteral("F_type"), feeItem},
                                                          {QStringLiteral("F_amount"), reading},
                                                          {QStringLiteral("F_XQname"), kSunny}});
    for (int house : houses) {
        QSqlQuery q;
        q.prepare(QStringLiteral("insert into T_GTdetail (F_code,F_mainID,F_XQname,F_LDcode,F_FZcode,F_FZname) "
                                 "select :code,F_ID,F_XQname,F_LDcode,F_code,F_FZname from T_FCinfo where F_ID = :id"));
        q.bindValue(QStringLiteral(":code"), code);
        q.bindValue(QStringLiteral(":id"), house);
        if (!q.exec())
            qWarning("%s", qPrintable(q.lastError().text()));
    }
    return id;
}

// Refuses an insert into a table of a row with the given room code, as a
// database refuses a row in the middle of a write.
// Makes the database refuse a write (insert, update or delete) of the
// given room's rows of a table, as a database would refuse a row in the
// middle of a batch.
inline void refuseRoom(const QString &table, const QString &room, const QString &event = QStringLiteral("insert"))
{
    const QString row = event == QLatin1String("delete") ? QStringLiteral("old") : QStringLiteral("new");
    if (db::Dialect::of(QSqlDatabase::database()).isSqlite()) {
        run(QStringLiteral("create trigger refuse_room before %1 on %2 when %3.F_FZcode = '%4' "
                           "begin select raise(abort, 'refused'); end")
                .arg(event, table, row, room));
        return;
    }
    run(QStringLiteral("create or replace function refuse_room() returns trigger as $$ begin "
                       "if %1.F_FZcode = '%2' then raise exception 'refused'; end if; return %1; end $$ "
                       "language plpgsql")
            .arg(row, room));
    run(QStringLiteral("create trigger refuse_room before %1 on %2 for each row execute function refuse_room()")
            .arg(event, table));
}

inline void refuseInsertOfRoom(const QString &table, const QString &room)
{
    refuseRoom(table, room);
}

inline void dropRefusal(const QString &table)
{
    if (db::Dialect::of(QSqlDatabase::database()).isSqlite())
        run(QStringLiteral("drop trigger refuse_room"));
    else
        run(QStringLiteral("drop trigger refuse_room on %1").arg(table));
}

// The cashier settles a share: paid flag and receipt number.
inline void payAtTheCashier(int feeRecord, const QString &receipt = QStringLiteral("20260101001"))
{
    QSqlQuery q;
    q.prepare(QStringLiteral("update T_wyFYrec set F_JFflag = 1, F_JFcode = :receipt where F_ID = :id"));
    q.bindValue(QStringLiteral(":receipt"), receipt);
    q.bindValue(QStringLiteral(":id"), feeRecord);
    QVERIFY2(q.exec() && q.numRowsAffected() == 1, qPrintable(q.lastError().text()));
}

}  // namespace sharedfeefixture
