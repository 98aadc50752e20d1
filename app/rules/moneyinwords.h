#pragma once

#include <QString>

// An amount of money written out in the capital numerals receipts and
// notices carry, so that a figure cannot be altered by hand: 132.90 gives
// "壹佰叁拾贰元玖角整", 1000000.01 gives "壹佰万元零壹分". The amount is
// rounded to the cent as Money rounds it for the figures; a negative one
// starts with "负". Beyond the largest amount, and for a value that is no
// number, the words are kOutOfRange, never a wrong figure.
class MoneyInWords {
public:
    static const QString kOutOfRange;   // "金额超出范围"
    static QString format(double amount);
};
