/*
 * Registers the two payable-fee statistics windows under their actions, both placed as large
 * windows. The detail uses its own subclass for the extra choice, while the summary is a plain
 * StatisticsWindow.
 */
#include "fees/statistics/feestatisticswindows.h"

#include "app/formplacement.h"
#include "app/windowregistry.h"
#include "fees/statistics/feestatisticsdefs.h"
#include "fees/statistics/tfrmyjfydetailtj.h"

void registerFeeStatisticsWindows(WindowRegistry &registry)
{
    const int large = FormPlacement::LargeWindow;
    registry.registerWindow(QStringLiteral("Action501"), [](QWidget *owner) { return new TfrmYJFYdetailTJ(owner); },
                            large);
    // The summary is its description alone.
    registry.registerWindow(QStringLiteral("Action502"),
                            [](QWidget *owner) { return new StatisticsWindow(FeeStatisticsDefs::total(), owner); },
                            large);
}
