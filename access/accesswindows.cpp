/*
 * Registers the password dialog and the operator list under the action names for codes 102 and
 * 103, each built on the owner it is given.
 */
#include "access/accesswindows.h"

#include "access/tfrmmodpass.h"
#include "access/tfrmopergl.h"
#include "app/windowregistry.h"

void registerAccessWindows(WindowRegistry &registry)
{
    registry.registerWindow(QStringLiteral("Action102"), [](QWidget *owner) { return new TfrmModPass(owner); }, 1);
    registry.registerWindow(QStringLiteral("Action103"), [](QWidget *owner) { return new TfrmOperGl(owner); }, 1);
}
