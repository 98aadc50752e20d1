#include "estate/rules/roomlookup.h"

#include <QSqlQuery>

namespace estate {

std::optional<SoldHouse> RoomLookup::single(const QString &room, QSqlDatabase db)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select F_ID,F_code,F_XQname,F_LDcode,F_FZname from T_FCinfo where F_code = :room"));
    q.bindValue(QStringLiteral(":room"), room.trimmed());
    if (!q.exec() || !q.next())
        return std::nullopt;
    SoldHouse house;
    house.id = q.value(0).toInt();
    house.code = q.value(1).toString();
    house.area = q.value(2).toString();
    house.building = q.value(3).toString();
    house.owner = q.value(4).toString();
    if (q.next())
        return std::nullopt;
    return house;
}

}  // namespace estate
