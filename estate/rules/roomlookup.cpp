#include "estate/rules/roomlookup.h"

#include <QSqlQuery>

namespace estate {

std::optional<SoldHouse> RoomLookup::single(const QString &room, QSqlDatabase db)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select F_ID,F_code,F_XQname,F_LDcode,F_FZname,F_buildArea,F_ZHnum from T_FCinfo "
                             "where F_code = :room"));
    q.bindValue(QStringLiteral(":room"), room.trimmed());
    const std::optional<SoldHouse> house = HousePickerQuery::readHouse(q);
    if (!house || q.next())
        return std::nullopt;
    return house;
}

}  // namespace estate
