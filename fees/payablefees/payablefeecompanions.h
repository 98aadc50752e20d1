#pragma once

#include "fees/rules/payablefees.h"

#include <QList>

class QWidget;
class RecordListWindow;

// The windows the payable-fee window opens, prepared for a new record of the
// fee item, for the program's pictures (velmora --snapshot): the two edit
// windows, the ledger generation and the reading-date dialog. The caller owns
// the windows returned.
QList<QWidget *> payableFeeCompanions(RecordListWindow *list, const fees::CurrentFee &fee);
