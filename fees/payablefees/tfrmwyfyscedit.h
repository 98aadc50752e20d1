#pragma once

#include "fees/payablefees/meterreadingeditwindow.h"

// "抄表记录": a payable-fee record of a fee item charged by metered usage,
// with its previous and this reading.
class TfrmWYFYscEdit : public MeterReadingEditWindow {
    Q_OBJECT
public:
    TfrmWYFYscEdit(RecordListWindow *list, const fees::CurrentFee &fee);
};
