/*
 * Registers the cash desk under the action name "Action304", opened as a large window whose owner
 * widget becomes the dialog's parent.
 */
#include "collection/cashdesk/cashdeskwindows.h"

#include "app/formplacement.h"
#include "app/windowregistry.h"
#include "collection/cashdesk/tfrmwuyefyjsgl.h"

void registerCashDeskWindows(WindowRegistry &registry)
{
    registry.registerWindow(QStringLiteral("Action304"), [](QWidget *owner) { return new TfrmWuyeFYjsgl(owner); },
                            FormPlacement::LargeWindow);
}
