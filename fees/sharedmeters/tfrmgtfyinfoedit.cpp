/*
 * Edit window for a shared meter together with the households that share it. The meter's fields
 * come from definition(). The households sit in a pending panel: fieldsLoaded fills its batch, the
 * house chooser adds to it and removeHousehold takes rows out. writeRecord then passes the batch
 * to SharedMeters::save along with the meter. The chooser is given the house ids already in the
 * batch, so it offers only other houses.
 */
#include "fees/sharedmeters/tfrmgtfyinfoedit.h"

#include "access/rules/session.h"
#include "app/datamodule.h"
#include "app/formplacement.h"
#include "app/grid/gridcelldelegate.h"
#include "app/grid/gridview.h"
#include "app/grid/pendingbatchmodel.h"
#include "app/recordmanager/editwindowframe.h"
#include "app/recordmanager/recordform.h"
#include "app/recordmanager/recordlistwindow.h"
#include "app/rules/messages.h"
#include "fees/rules/sharedmeters.h"
#include "fees/sharedmeters/pendinglistpanel.h"
#include "fees/sharedmeters/sharedmeterlists.h"
#include "fees/sharedmeters/tdlggtcltxz.h"

#include <QLabel>

using namespace fees;

EditWindowDef TfrmGTFYinfoEdit::definition()
{
    EditWindowDef e;
    e.className = QStringLiteral("TfrmGTFYinfoEdit");
    e.title = QStringLiteral("公表分摊项目");
    e.table = SharedMeters::kTable;
    // A lookup filled from the by-usage fee item query, so the type can only be an item charged by
    // usage.
    FieldDef type{QStringLiteral("F_type"), QStringLiteral("类    型："), QStringLiteral("cbbType"), Editor::Lookup};
    type.source = SharedMeterLists::kUsageItems;
    // The code is typed, never proposed, and stays once the meter is saved.
    e.fields = {
        {QStringLiteral("F_code"), QStringLiteral("编    号："), QStringLiteral("edtCode"), Editor::Line, {},
         ReadOnlyOnEdit},
        {QStringLiteral("F_name"), QStringLiteral("名    称："), QStringLiteral("edtName")},
        type,
        {QStringLiteral("F_amount"), QStringLiteral("读    数："), QStringLiteral("rceAmount"), Editor::Amount},
        {QStringLiteral("F_XQname"), QStringLiteral("小区名称："), QStringLiteral("cbbXQname"), Editor::Area, {},
         KeepOnNew},
        {QStringLiteral("F_memo1"), QStringLiteral("备    注："), QStringLiteral("Memo1"), Editor::Memo},
    };
    // After an add, focus goes to the name field. The area is kept from the previous meter, as
    // KeepOnNew marks it.
    e.focusAfterAdd = QStringLiteral("F_name");
    return e;
}

TfrmGTFYinfoEdit::TfrmGTFYinfoEdit(RecordListWindow *list)
    : RecordEditWindow(definition(), list),
      m_households(new PendingListPanel(SharedMeters::kHouseholdTable, QStringLiteral("分摊当前表的用户："),
                                        SharedMeterLists::householdColumns(), this))
{
    frame()->heading()->setText(QStringLiteral("公摊表信息"));
    m_households->grid()->setObjectName(QStringLiteral("DBGridEh1"));
    // Ctrl+A opens the house chooser and Ctrl+D removes the current household.
    m_households->addButton(QStringLiteral("btnAdd"), QStringLiteral("新增"), QKeySequence(QStringLiteral("Ctrl+A")),
                            [this] { chooseHouseholds(); });
    m_households->addButton(QStringLiteral("btnDelete"), QStringLiteral("删除"),
                            QKeySequence(QStringLiteral("Ctrl+D")), [this] { removeHousehold(); });
    // The room column's button opens the chooser too.
    qobject_cast<GridCellDelegate *>(m_households->grid()->itemDelegate())
        ->setCellButton(QStringLiteral("F_FZcode"), [this](const QModelIndex &) { chooseHouseholds(); });
    m_households->setMinimumHeight(180);
    frame()->addBody(m_households, 1);
    resize(520, 560);
}

PendingBatch &TfrmGTFYinfoEdit::households()
{
    return m_households->batch();
}

QSet<int> TfrmGTFYinfoEdit::listedHouses() const
{
    // The ids are taken from the pending batch as it stands, not from the database.
    return SharedMeters::housesIn(m_households->batch());
}

void TfrmGTFYinfoEdit::fieldsLoaded(bool fromRecord)
{
    // A new meter loads its households under an empty code, and an existing one under the list
    // window's current code. A load failure shows a connection message, and the panel is still
    // reloaded from whatever the batch holds.
    const QString code = fromRecord ? listWindow()->currentValue(QStringLiteral("F_code")).toString() : QString();
    QString error;
    if (!SharedMeters::loadHouseholds(dmData().ADOcnn(), code, households(), &error))
        ShowMess(QStringLiteral("打开操作失败，请检查数据连接... "), MessError);
    m_households->reload();
}

void TfrmGTFYinfoEdit::chooseHouseholds()
{
    // The chooser receives the listed ids once, when it opens. Each house chosen is passed to
    // addHousehold at once, so its row appears in the panel while the chooser is still open.
    TDLGgtcltXZ chooser(listedHouses(), [this](const QVariantMap &house) { addHousehold(house); }, this);
    DispFormPos(&chooser, FormPlacement::Dialog);
    chooser.exec();
}

void TfrmGTFYinfoEdit::addHousehold(const QVariantMap &house)
{
    // householdOf turns the chooser's house row into a household row for the batch.
    QVariantMap row = SharedMeters::householdOf(house);
    // Only a hint until the save: the rows take the code the meter is saved under.
    row.insert(QStringLiteral("F_code"), form()->text(QStringLiteral("F_code")).trimmed());
    m_households->model()->appendRow(row);
    // The newly added row becomes current, so it is in view after several additions.
    m_households->grid()->setCurrentRow(m_households->grid()->rowCount() - 1);
}

void TfrmGTFYinfoEdit::removeHousehold()
{
    // The question names the owner in the row being removed; removeCurrentRow asks it before
    // taking the row out.
    m_households->removeCurrentRow([this](int row) {
        return QStringLiteral("真的要删除当前用户名为 \"") + households().value(row, QStringLiteral("F_FZname")).toString()
               + QStringLiteral("\"的信息吗？");
    });
}

std::optional<QVariant> TfrmGTFYinfoEdit::writeRecord(const QVariant &id)
{
    // When the form's check fails, nothing is saved and no id is returned.
    if (!form()->checkReadable())
        return std::nullopt;
    // A cell still being edited is committed first, so its value is part of the batch that gets
    // saved.
    m_households->grid()->commitEditing();
    const RecordForm *f = form();
    SharedMeter meter;
    meter.code = f->text(QStringLiteral("F_code"));
    meter.name = f->text(QStringLiteral("F_name"));
    meter.feeItem = f->text(QStringLiteral("F_type"));
    meter.reading = f->value(QStringLiteral("F_amount")).toDouble();
    meter.area = f->text(QStringLiteral("F_XQname"));
    meter.memo = f->text(QStringLiteral("F_memo1"));
    // The meter and its household batch go to one save call, limited by the session's area scope.
    const RuleOutcome outcome = SharedMeters::save(dmData().ADOcnn(), meter, id, households(), Session::current().areaScope());
    // The panel is reloaded whether or not the save succeeded, so it shows the batch as the save
    // left it.
    m_households->reload();
    if (outcome.isDone())
        return QVariant(outcome.id);
    ShowMess(outcome.message, outcome.kind);
    // The input concerned, by its name or by its column.
    QWidget *input = outcome.focus.isEmpty() ? nullptr : findChild<QWidget *>(outcome.focus);
    if (!input && !outcome.focus.isEmpty())
        input = form()->input(outcome.focus);
    if (input)
        input->setFocus(Qt::OtherFocusReason);
    return std::nullopt;
}
