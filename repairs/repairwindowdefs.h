#pragma once

#include "app/recordmanager/windowdefs.h"

// The descriptions of the repair and store windows: the repair list with its
// parts below and its edit window, the parts store with its part edit window,
// and the two statistics windows.
namespace RepairWindowDefs {

ListWindowDef repairList();
EditWindowDef repairEditor();
// The columns of the parts of a repair, in the list and in the edit window.
GridColumns repairPartColumns();
ListWindowDef partStore();
EditWindowDef partEditor();
StatisticsWindowDef repairStatistics();
StatisticsWindowDef stockStatistics();

}  // namespace RepairWindowDefs
