#pragma once

#include "app/grid/gridcolumn.h"

#include <QString>
#include <QStringList>

// The columns and drop-down sources the shared-meter and shared-fee windows share.
namespace SharedMeterLists {

// The by-usage fee items a meter may be charged as.
inline const QString kUsageItems =
    QStringLiteral("select F_name from T_FYinfo where F_SFtype = '按用量' order by F_code");
QStringList usageItemNames();

GridColumns meterColumns();         // code, name, fee item, reading, area, remark
GridColumns householdColumns();     // area, building, room, owner, remark

}  // namespace SharedMeterLists
