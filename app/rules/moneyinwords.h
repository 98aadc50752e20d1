#pragma once

#include <QString>

// An amount of money written out in the capital numerals receipts and
// notices carry, so that a figure cannot be altered by hand: 132.90 gives
// "壹佰叁拾贰元玖角整", 1000000.01 gives "壹佰万元零壹分". The amount is
// rounded to the cent; a negative one starts with "负".
class MoneyInWords {
public:
    static QString format(double amount);
};
