#pragma once

#include "access/rules/areascope.h"
#include "db/boundstatement.h"

#include <QString>

namespace fees {

// The fee items of one charge kind as the left list of the payable-fee and
// shared-fee windows offers them: the items of the operator's areas and the
// items without an area, as the fee item window itself lists them.
class FeeItemList {
public:
    // Their names as F_name, in the order of their codes, so that every
    // engine opens on the same first item.
    static BoundStatement statement(const QString &kind, const AreaScope &scope);
};

}  // namespace fees
