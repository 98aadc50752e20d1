/*
 * Shows the parking spaces as a record-manager list and opens their windows. The list description
 * is extended so New opens the creation window and Edit opens the sale window in change mode. An
 * added sale button opens the sale window in sale mode. The list's statement is built from the
 * filter bar, the value list's kind and choice, the session's area scope and the database dialect.
 */
#include "estate/tfrmcarposgl.h"

#include "access/rules/session.h"
#include "app/datamodule.h"
#include "app/formplacement.h"
#include "app/grid/gridview.h"
#include "app/rules/messages.h"
#include "app/recordmanager/filterbar.h"
#include "app/recordmanager/valuelistpanel.h"
#include "estate/rules/parkinglistquery.h"
#include "estate/rules/parkingrules.h"
#include "estate/parkingwindowdefs.h"
#include "estate/tfrmcarposedit.h"
#include "estate/tfrmcarposedit1.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStyle>

using estate::ParkingListQuery;

namespace {

// The parking list's own actions on the description: new spaces in the
// creation window, sales and changes in the sale window.
ListWindowDef parkingList()
{
    ListWindowDef d = ParkingWindowDefs::listWindow();
    // Turns a member action into a callback on the generic list window, cast back to this class,
    // so this description only fits a TfrmCarPosGL.
    const auto on = [](void (TfrmCarPosGL::*action)()) {
        return [action](RecordListWindow &w) { (static_cast<TfrmCarPosGL &>(w).*action)(); };
    };
    d.onNew = on(&TfrmCarPosGL::newSpace);
    d.onEdit = on(&TfrmCarPosGL::changeSpace);
    // The sale button is named tbPZ and placed before the edit button, calling sellSpace on this
    // window.
    d.extraButtons = {{QStringLiteral("tbPZ"), QStringLiteral("销售"), QStringLiteral("tbEdit"), ExtraButtonDef::Before,
                       [](RecordWindow &w) { static_cast<TfrmCarPosGL &>(w).sellSpace(); },
                       QStyle::SP_DialogApplyButton}};
    return d;
}

}  // namespace

TfrmCarPosGL::TfrmCarPosGL(QWidget *parent) : RecordListWindow(parkingList(), parent) {}

TfrmCarPosGL::~TfrmCarPosGL() = default;

BoundStatement TfrmCarPosGL::listStatement() const
{
    const std::optional<QString> chosen = valueList()->selectedValue();
    // The value list's kind is shifted by one into the query's ListKind, so kind 0 becomes
    // ListKind(1); with nothing chosen a null pointer is passed.
    return ParkingListQuery::build(filterBar()->fieldSelector()->currentIndex(), filterBar()->textBox()->text(),
                                   ParkingListQuery::ListKind(valueList()->kind() + 1), chosen ? &*chosen : nullptr,
                                   Session::current().areaScope(), db::Dialect::of(dmData().ADOcnn()));
}

QList<QWidget *> TfrmCarPosGL::snapshotCompanions()
{
    // The sale window is prepared in sale mode with empty inputs; both windows get the list as
    // their Qt parent.
    auto *sale = new TfrmCarPosEdit1(this);
    sale->ApplyMode(TfrmCarPosEdit1::SaleMode);
    sale->LoadFields(false);
    return {new TfrmCarPosEdit(this), sale};
}

void TfrmCarPosGL::newSpace()
{
    TfrmCarPosEdit editor(this);
    DispFormPos(&editor, FormPlacement::Dialog);
    editor.exec();
}

void TfrmCarPosGL::runSaleWindow(int mode)
{
    TfrmCarPosEdit1 editor(this);
    DispFormPos(&editor, FormPlacement::Dialog);
    editor.OpenInMode(mode);
}

void TfrmCarPosGL::sellSpace()
{
    if (!hasRows()) {
        ShowMess(QStringLiteral("此表为空，没有车位需要销售或租赁！"), MessError);
        return;
    }
    // The rules may refuse a sale because of the current status; the refusal is shown as
    // information and no window opens.
    const QString refusal =
        estate::ParkingRules::saleRefusal(currentValue(QStringLiteral("F_CQstatus")).toString());
    if (!refusal.isEmpty()) {
        ShowMess(refusal, MessInformation);
        return;
    }
    // Change mode skips the status check that sale mode goes through above.
    runSaleWindow(TfrmCarPosEdit1::SaleMode);
}

void TfrmCarPosGL::changeSpace()
{
    if (!hasRows()) {
        ShowMess(QStringLiteral("此表为空，没有车位需要修改！"), MessError);
        return;
    }
    runSaleWindow(TfrmCarPosEdit1::ChangeMode);
}
