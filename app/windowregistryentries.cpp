#include "access/accesswindows.h"
#include "app/windowregistry.h"
#include "collection/cashdesk/cashdeskwindows.h"
#include "collection/prepayments/prepaymentwindows.h"
#include "collection/queries/querywindows.h"
#include "collection/statistics/paymentstatisticswindows.h"
#include "estate/areas/areaswindows.h"
#include "estate/estatewindows.h"
#include "fees/feeitems/feeitemswindows.h"
#include "fees/payablefees/payablefeewindows.h"
#include "fees/sharedmeters/sharedmeterwindows.h"
#include "fees/statistics/feestatisticswindows.h"
#include "maintenance/maintenancewindows.h"
#include "repairs/repairwindows.h"

// The function windows of the main window's actions. Each function that
// exists adds its registration here, with the placement mode of its window:
// 1 for dialogs and the smaller management windows, 0 for the large working
// windows.
void registerFunctionWindows(WindowRegistry &registry)
{
    registerAreaWindows(registry);
    registerEstateWindows(registry);
    registerFeeItemWindows(registry);
    registerPayableFeeWindows(registry);
    registerSharedMeterWindows(registry);
    registerCashDeskWindows(registry);
    registerPrepaymentWindows(registry);
    registerQueryWindows(registry);
    registerAccessWindows(registry);
    registerMaintenanceWindows(registry);
    registerRepairWindows(registry);
    registerFeeStatisticsWindows(registry);
    registerPaymentStatisticsWindows(registry);
}
