#pragma once

#include "estate/rules/housepickerquery.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace estate {

// The house of a room number typed into an edit window: found only when
// exactly one house has that number; otherwise the window opens the house
// picker.
class RoomLookup {
public:
    // Nothing when no house or several houses have the number, or the read failed.
    static std::optional<SoldHouse> single(const QString &room, QSqlDatabase db = QSqlDatabase::database());
};

}  // namespace estate
