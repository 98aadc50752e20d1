/*
 * The list window of shared meters, with a detail grid below showing the current meter's
 * households. definition() describes the list, its filters and the household detail, and says how
 * to delete and how to edit. Deleting goes through removeMeter, and editing opens
 * TfrmGTFYinfoEdit.
 */
#include "fees/sharedmeters/tfrmgtfyinfogl.h"

#include "app/datamodule.h"
#include "app/grid/gridconfig.h"
#include "app/grid/gridview.h"
#include "app/recordmanager/detailgrid.h"
#include "app/rules/messages.h"
#include "fees/rules/sharedmeters.h"
#include "fees/sharedmeters/sharedmeterlists.h"
#include "fees/sharedmeters/tdlggtcltxz.h"
#include "fees/sharedmeters/tfrmgtfyinfoedit.h"

namespace {

// The layout key for the household grid. It is shared by the detail definition and openWindow,
// which loads the layout saved under it.
const QString kHouseholdGridKey = QStringLiteral("GTFYinfoGL2");

// Builds a filter that matches rows whose column contains the typed text.
FilterDef contains(const char *caption, const char *column)
{
    FilterDef f;
    f.caption = QString::fromUtf8(caption);
    f.column = QString::fromLatin1(column);
    f.match = ClauseBuilder::Match::Contains;
    return f;
}

}  // namespace

ListWindowDef TfrmGTFYinfoGL::definition()
{
    ListWindowDef d;
    d.className = QStringLiteral("TfrmGTFYinfoGL");
    d.caption = QStringLiteral("公摊费用项目设置");
    d.table = fees::SharedMeters::kTable;
    d.gridKey = QStringLiteral("GTFYinfoGL1");
    d.formatClass = 3;
    d.columns = SharedMeterLists::meterColumns();
    d.sortMode = GridView::SortMode::AnyButMemo;
    d.reports = {{QStringLiteral("打印"), QStringLiteral("frGTFYinfoGL")}};
    d.exportTitle = QStringLiteral("费用项目管理");
    FilterDef type = contains("类型", "F_type");
    // The type filter offers the by-usage fee item names as fixed choices, read when the
    // definition is built.
    type.fixedItems = SharedMeterLists::usageItemNames();
    d.filters = {contains("编号", "F_code"), contains("名称", "F_name"), type, contains("备注", "F_memo1")};

    DetailDef households;
    households.table = fees::SharedMeters::kHouseholdTable;
    // Households are listed in F_ID order.
    households.orderBy = QStringLiteral("order by F_ID");
    households.gridKey = kHouseholdGridKey;
    households.columns = SharedMeterLists::householdColumns();
    d.details = {households};

    d.deleteQuestion = {QStringLiteral("真的要删除当前公表编号为"), QStringLiteral("F_code"),
                        QStringLiteral("公摊用户记录吗？"), DeleteQuestion::Question};
    // The cast relies on the window being a TfrmGTFYinfoGL.
    d.onDelete = [](RecordListWindow &w) { static_cast<TfrmGTFYinfoGL &>(w).removeMeter(); };
    d.makeEditWindow = [](const EditWindowDef &, RecordListWindow *list) -> RecordEditWindow * {
        return new TfrmGTFYinfoEdit(list);
    };
    return d;
}

TfrmGTFYinfoGL::TfrmGTFYinfoGL(QWidget *parent) : RecordListWindow(definition(), parent)
{
    resize(900, 600);
    // A double click on the households changes their meter, as on the meter.
    connect(detailGrid()->grid(), &QAbstractItemView::doubleClicked, this, [this] {
        if (hasRows())
            editRecord();
    });
}

void TfrmGTFYinfoGL::openWindow()
{
    // The household grid's saved layout is loaded before the base class opens the window.
    LoadGridConfig(detailGrid()->grid(), kHouseholdGridKey);
    RecordListWindow::openWindow();
}

void TfrmGTFYinfoGL::removeMeter()
{
    // Nothing is removed when the list is empty or the question is declined.
    if (!hasRows() || !confirmDelete())
        return;
    const RuleOutcome outcome =
        fees::SharedMeters::remove(dmData().ADOcnn(), currentValue(QStringLiteral("F_code")).toString());
    if (!outcome.isDone()) {
        ShowMess(outcome.message, outcome.kind);
        return;
    }
    RefreshList();
}

QList<QWidget *> TfrmGTFYinfoGL::snapshotCompanions()
{
    QList<QWidget *> windows = RecordListWindow::snapshotCompanions();
    // A chooser with no houses listed and a callback that ignores choices, parented to this
    // window.
    windows << new TDLGgtcltXZ({}, [](const QVariantMap &) {}, this);
    return windows;
}
