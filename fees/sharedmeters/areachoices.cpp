#include "fees/sharedmeters/areachoices.h"

#include "access/rules/session.h"
#include "app/datamodule.h"

#include <QComboBox>

void fillAreaChoices(QComboBox *areas)
{
    const QString typed = areas->currentText();
    const Session &session = Session::current();
    dmData().FillCombo(QStringLiteral("select F_name from T_XQinfo where (1=1) ") + session.areaNameScopeClause()
                           + QStringLiteral(" order by F_ID"),
                       session.areaScope().binds(), areas);
    areas->setCurrentText(typed);
}
