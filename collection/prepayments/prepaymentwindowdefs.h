#pragma once

#include "app/recordmanager/windowdefs.h"

// The description of the prepayment list "预收款管理": every movement of the
// households' prepayment accounts, withdrawals negative and in red, the
// footer summing the listed rows to their balance.
class PrepaymentWindowDefs {
public:
    static ListWindowDef listWindow();
};
