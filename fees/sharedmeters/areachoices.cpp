/*
 * Refills a chooser's area drop-down from the operator's area scope without losing the text
 * already typed.
 */
#include "fees/sharedmeters/areachoices.h"

#include "access/rules/session.h"
#include "app/datamodule.h"

#include <QComboBox>

void fillAreaChoices(QComboBox *areas)
{
    const QString typed = areas->currentText();
    const BoundStatement names = Session::current().areaScope().areaNames();
    dmData().FillCombo(names.sql, names.binds, areas);
    areas->setCurrentText(typed);
}
