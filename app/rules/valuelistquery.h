#pragma once

#include "db/boundstatement.h"

#include <QString>

// The value list beside a list window's grid: the distinct non-empty values
// of one column, read from the rows of the list's own statement (its table
// with the operator's area condition), so that the list names no value of a
// row the window would not show.
class ValueListQuery {
public:
    // rows: the list's statement without ordering; column comes from a
    // description, never from the user. The values come back as F_name.
    static BoundStatement build(const BoundStatement &rows, const QString &column);
};
