/*
 * Registers the two shared-meter list windows under their action names; each window is created
 * when its action is invoked, with the owner it is given, and uses the large-window placement.
 */
#include "fees/sharedmeters/sharedmeterwindows.h"

#include "app/formplacement.h"
#include "app/windowregistry.h"
#include "fees/sharedmeters/tfrmgtfyinfogl.h"
#include "fees/sharedmeters/tfrmgtfyscgl.h"

void registerSharedMeterWindows(WindowRegistry &registry)
{
    registry.registerWindow(QStringLiteral("Action208"), [](QWidget *owner) { return new TfrmGTFYinfoGL(owner); },
                            FormPlacement::LargeWindow);
    registry.registerWindow(QStringLiteral("Action309"), [](QWidget *owner) { return new TfrmGTFYscgl(owner); },
                            FormPlacement::LargeWindow);
}
