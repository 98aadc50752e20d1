#pragma once

#include "app/recordmanager/windowdefs.h"

// The descriptions of the three registers of daily operations (cleaning and
// greening, security patrol, suggestions) and of the public facilities, with
// their edit windows.
class RegisterWindowDefs {
public:
    static ListWindowDef cleaning();
    static ListWindowDef patrol();
    static ListWindowDef suggestions();
    static ListWindowDef facilities();
};
