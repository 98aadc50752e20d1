#include "fees/payablefees/tfrmwyfyscgl.h"

// The windows the payable-fee list opens: the edit windows of the other
// payable-fee functions and their two dialogs.

void TfrmWYFYscgl::openEditWindow(int mode)
{
    Q_UNUSED(mode)
}

void TfrmWYFYscgl::openLedgerDialog()
{
}

std::optional<fees::PayableFees::DateChange> TfrmWYFYscgl::openDateDialog()
{
    return std::nullopt;
}

QList<QWidget *> TfrmWYFYscgl::snapshotCompanions()
{
    return {};
}
