#pragma once

#include "fees/payablefees/meterreadingeditwindow.h"

// "物费费用(<fee item>)记录": a payable-fee record of a fee item charged by
// building area, by residents or by a custom quantity.
class TfrmWYFYscEdit1 : public MeterReadingEditWindow {
    Q_OBJECT
public:
    TfrmWYFYscEdit1(RecordListWindow *list, const fees::CurrentFee &fee);
};
