#pragma once

#include "app/recordmanager/filterdef.h"

namespace estate {

// The list rules of the estate name the shared filter item by this name.
using FilterItem = ::FilterDef;

}  // namespace estate
