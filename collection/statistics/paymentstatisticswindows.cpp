/*
 * Registers three report-centre windows under the action keys Action503, Action504 and Action506.
 * Each is a StatisticsWindow built only from one PaymentStatisticsDefs description (detail, total
 * or analysis) and placed as a large window. The registry calls each factory with the owning
 * widget.
 */
#include "collection/statistics/paymentstatisticswindows.h"

#include "app/formplacement.h"
#include "app/recordmanager/statisticswindow.h"
#include "app/windowregistry.h"
#include "collection/statistics/paymentstatisticsdefs.h"

void registerPaymentStatisticsWindows(WindowRegistry &registry)
{
    // One placement shared by all three registrations: changing it changes where every payment
    // statistics window opens.
    const int large = FormPlacement::LargeWindow;
    // Each is its description alone.
    registry.registerWindow(QStringLiteral("Action503"),
                            [](QWidget *owner) { return new StatisticsWindow(PaymentStatisticsDefs::detail(), owner); },
                            large);
    registry.registerWindow(QStringLiteral("Action504"),
                            [](QWidget *owner) { return new StatisticsWindow(PaymentStatisticsDefs::total(), owner); },
                            large);
    registry.registerWindow(QStringLiteral("Action506"),
                            [](QWidget *owner) { return new StatisticsWindow(PaymentStatisticsDefs::analysis(), owner); },
                            large);
}
