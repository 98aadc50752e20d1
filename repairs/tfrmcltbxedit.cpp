/*
 * Edit window of a repair together with its parts lines. The header fields live in the record
 * form, and the parts in a PendingBatch over t_ZHBXdetail shown through a PendingBatchModel in an
 * appendable grid. In new mode parts come from the picker or from a code typed into the grid and
 * looked up on Enter, and the materials field follows the batch. A saved repair shows its parts
 * read-only with the stored materials. writeRecord turns the form into a Repair and, for a new
 * one, the batch into RepairPart rows, then passes them to RepairRecords create or change.
 */
#include "repairs/tfrmcltbxedit.h"

#include "access/rules/session.h"
#include "app/datamodule.h"
#include "app/grid/gridcelldelegate.h"
#include "app/grid/gridview.h"
#include "app/grid/pendingbatchmodel.h"
#include "app/recordmanager/editwindowframe.h"
#include "app/recordmanager/inputs/dateinput.h"
#include "app/recordmanager/keypreview.h"
#include "app/recordmanager/recordform.h"
#include "app/recordmanager/recordlistwindow.h"
#include "app/rules/messages.h"
#include "estate/rules/housepickerquery.h"
#include "estate/tdlgfcinfocx.h"
#include "repairs/repairwindowdefs.h"
#include "repairs/rules/partqueries.h"
#include "repairs/tdlgpjinfoxz.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTable = QStringLiteral("t_ZHBXdetail");

// A value of a part's row, whatever the letter case the engine gives its names.
QVariant partValue(const QVariantMap &part, const QString &column)
{
    // A linear scan: the first key equal to column ignoring case wins, and an invalid QVariant
    // comes back when none matches.
    for (auto it = part.cbegin(); it != part.cend(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    return QVariant();
}

}  // namespace

TfrmCltBXedit::TfrmCltBXedit(const EditWindowDef &definition, RecordListWindow *list)
    : RecordEditWindow(definition, list), m_parts(kTable), m_model(new PendingBatchModel(&m_parts, this)),
      m_grid(new GridView(this)), m_add(new QPushButton(QStringLiteral("新增"), this)),
      m_remove(new QPushButton(QStringLiteral("删除"), this)), m_find(new QToolButton(this))
{
    resize(860, 640);
    m_find->setObjectName(QStringLiteral("sbFind"));
    m_find->setText(QStringLiteral("..."));
    m_find->setToolTip(QStringLiteral("选择房屋"));
    form()->addBeside(QStringLiteral("F_FZcode"), m_find);
    connect(m_find, &QToolButton::clicked, this, &TfrmCltBXedit::chooseHouse);

    // The amount of a part follows its price and quantity, whoever changes them.
    m_parts.addFieldRule({QStringLiteral("F_amount"), QStringLiteral("F_price")},
                         [](PendingBatch &batch, int row, const QString &) {
                             // E.g. price 12.5 and quantity 2 give F_totalprice 25, recomputed
                             // when either changes.
                             batch.setValue(row, QStringLiteral("F_totalprice"),
                                            batch.value(row, QStringLiteral("F_price")).toDouble()
                                                * batch.value(row, QStringLiteral("F_amount")).toDouble());
                         });
    // A code typed over a chosen part's makes the row a lookup again.
    m_parts.addFieldRule({QStringLiteral("F_PJcode")}, [this](PendingBatch &batch, int row, const QString &) {
        // takePart writes F_PJcode itself and sets m_takingPart, so this rule keeps the id
        // takePart sets. A code typed by the user clears F_PJid, which is what lookUpPartCode and
        // partsOfBatch go by.
        if (!m_takingPart)
            batch.setValue(row, QStringLiteral("F_PJid"), QVariant());
    });
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setColumns(RepairWindowDefs::repairPartColumns());
    m_grid->setRecordSet(m_model);
    m_grid->setAppendsRows(true);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("新增"), this, &TfrmCltBXedit::addParts)->setEnabled(m_add->isEnabled());
        menu.addAction(QStringLiteral("删除"), this, &TfrmCltBXedit::removePart)->setEnabled(m_remove->isEnabled());
        menu.exec(m_grid->viewport()->mapToGlobal(at));
    });
    // Any change to the parts rows refreshes the materials field.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &TfrmCltBXedit::showMaterials);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TfrmCltBXedit::showMaterials);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &TfrmCltBXedit::showMaterials);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &TfrmCltBXedit::showMaterials);

    m_add->setObjectName(QStringLiteral("btnAdd"));
    m_remove->setObjectName(QStringLiteral("btnDel"));
    m_add->setAutoDefault(false);
    m_remove->setAutoDefault(false);
    connect(m_add, &QPushButton::clicked, this, &TfrmCltBXedit::addParts);
    connect(m_remove, &QPushButton::clicked, this, &TfrmCltBXedit::removePart);

    auto *partsBox = new QWidget(this);
    auto *partsLayout = new QVBoxLayout(partsBox);
    partsLayout->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    partsLayout->addLayout(buttons);
    partsLayout->addWidget(m_grid, 1);
    frame()->addBody(partsBox, 1);

    // Installed after the frame's keys, so it sees Enter first: a part code
    // typed into the parts list is looked up.
    new KeyPreview(this, [this](QKeyEvent *event) {
        // Returns false so other handlers see keys that are not Enter, or Enter with focus outside
        // the grid; Enter inside the grid is always consumed.
        if (!KeyPreview::isEnter(event) || (!m_grid->hasFocus() && !m_grid->isAncestorOf(focusWidget())))
            return false;
        // Commits the cell being edited so the typed code is in the batch before it is read.
        m_grid->commitEditing();
        const int row = m_grid->currentRow();
        // Looks up only when the current cell is in the F_PJcode column.
        if (row >= 0 && m_grid->columnOfField(QStringLiteral("F_PJcode")) == m_grid->currentIndex().column())
            lookUpPartCode(m_grid->recordRow(row));
        return true;
    });
}

TfrmCltBXedit::~TfrmCltBXedit()
{
    // Detaches the grid from the model before the window's children are torn down.
    m_grid->setRecordSet(nullptr);
}

void TfrmCltBXedit::loadParts(const QVariant &repairCode)
{
    QSqlQuery q(dmData().ADOcnn());
    q.prepare(QStringLiteral("select * from t_ZHBXdetail where F_code = :code order by F_PJcode"));
    q.bindValue(QStringLiteral(":code"), repairCode.isNull() ? QString() : repairCode.toString());
    if (!q.exec()) {
        // On failure the batch keeps its previous rows.
        ShowMess(QStringLiteral("打开操作失败，请检查数据连接... "), MessError);
        return;
    }
    m_parts.load(q);
    // The model rereads the batch so the grid shows the loaded rows.
    m_model->reload();
}

void TfrmCltBXedit::fieldsLoaded(bool fromRecord)
{
    const bool adding = mode() == NewMode;
    RecordForm *f = form();
    if (fromRecord) {
        // m_house is -1 for no house; for a saved repair the list's F_mainID gives it.
        m_house = listWindow()->currentValue(QStringLiteral("F_mainID")).isNull()
                      ? -1
                      : listWindow()->currentValue(QStringLiteral("F_mainID")).toInt();
        m_storedMaterials = listWindow()->currentValue(QStringLiteral("F_wlPrice")).toDouble();
        loadParts(listWindow()->currentValue(QStringLiteral("F_code")));
    } else {
        m_house = -1;
        m_storedMaterials = 0;
        f->setValue(QStringLiteral("F_bxDate"), QDate::currentDate());
        f->setValue(QStringLiteral("F_fwPrice"), 0.0);
        loadParts(f->value(QStringLiteral("F_code")));
    }
    m_add->setEnabled(adding);
    m_remove->setEnabled(adding);
    // The parts of a saved repair are shown, never changed.
    m_grid->setTypedInto(adding);
    // The pick lists for the type, brand and unit cells are read once, the first time the window
    // opens in new mode.
    if (adding && !m_pickListsRead) {
        m_pickListsRead = true;
        const QStringList categories{QStringLiteral("pjtype"), QStringLiteral("pinpai"), QStringLiteral("unit")};
        const QStringList fields{QStringLiteral("F_type"), QStringLiteral("F_pinpai"), QStringLiteral("F_unit")};
        const QHash<QString, QStringList> lists = dmData().CodeLists(categories);
        auto *cells = qobject_cast<GridCellDelegate *>(m_grid->itemDelegate());
        for (int i = 0; i < fields.size(); ++i)
            cells->setPickList(fields.at(i), lists.value(categories.at(i)));
    }
    QStringList readOnly;
    // For a saved repair every batch column is read-only.
    if (!adding)
        readOnly = m_parts.columns();
    m_model->setReadOnlyColumns(readOnly);
    showMaterials();
}

void TfrmCltBXedit::showMaterials()
{
    // New mode sums the batch through RepairRecords::materialsOf; otherwise the value stored with
    // the repair is shown.
    form()->setValue(QStringLiteral("F_wlPrice"),
                     mode() == NewMode ? repairs::RepairRecords::materialsOf(partsOfBatch()) : m_storedMaterials);
}

void TfrmCltBXedit::chooseHouse()
{
    TDLGfcinfoCX picker(this);
    const int chosen = picker.PickHouse(m_house);
    // A result equal to the current house changes nothing, and neither does an id the sold-house
    // query does not find.
    if (chosen == m_house)
        return;
    const std::optional<estate::SoldHouse> house = estate::HousePickerQuery::soldHouse(chosen, nullptr, dmData().ADOcnn());
    if (!house)
        return;
    m_house = house->id;
    RecordForm *f = form();
    f->setValue(QStringLiteral("F_FZcode"), house->code);
    f->setValue(QStringLiteral("F_XQname"), house->area);
    f->setValue(QStringLiteral("F_LDcode"), house->building);
    f->setValue(QStringLiteral("F_FZname"), house->owner);
}

void TfrmCltBXedit::takePart(const QVariantMap &part, int row)
{
    m_takingPart = true;
    // The guard clears the flag on both return paths.
    const auto taken = qScopeGuard([this] { m_takingPart = false; });
    // The part's F_price1 becomes the line price, and each line takes the repair's F_code from the
    // form.
    const QVariantMap values{{QStringLiteral("F_PJid"), partValue(part, QStringLiteral("F_ID"))},
                             {QStringLiteral("F_PJcode"), partValue(part, QStringLiteral("F_code"))},
                             {QStringLiteral("F_PJname"), partValue(part, QStringLiteral("F_name"))},
                             {QStringLiteral("F_type"), partValue(part, QStringLiteral("F_type"))},
                             {QStringLiteral("F_spec"), partValue(part, QStringLiteral("F_spec"))},
                             {QStringLiteral("F_unit"), partValue(part, QStringLiteral("F_unit"))},
                             {QStringLiteral("F_address"), partValue(part, QStringLiteral("F_address"))},
                             {QStringLiteral("F_code"), form()->value(QStringLiteral("F_code"))},
                             {QStringLiteral("F_price"), partValue(part, QStringLiteral("F_price1"))}};
    // A negative row appends a new line with quantity 1 and makes it current.
    if (row < 0) {
        QVariantMap added = values;
        added.insert(QStringLiteral("F_amount"), 1.0);
        const int appended = m_model->appendRow(added);
        m_grid->setCurrentRow(appended);
        return;
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_model->setValue(row, it.key(), it.value());
    // An existing line keeps a quantity typed before the lookup and gets 1 only when it was 0.
    if (m_parts.value(row, QStringLiteral("F_amount")).toDouble() == 0)
        m_model->setValue(row, QStringLiteral("F_amount"), 1.0);
}

QList<repairs::RepairPart> TfrmCltBXedit::partsOfBatch() const
{
    QList<repairs::RepairPart> out;
    for (int r = 0; r < m_parts.rowCount(); ++r) {
        const auto text = [this, r](const char *column) { return m_parts.value(r, QString::fromLatin1(column)).toString(); };
        repairs::RepairPart p;
        const QVariant id = m_parts.value(r, QStringLiteral("F_PJid"));
        // A missing part id stays a null QVariant rather than becoming 0.
        p.partId = id.isNull() ? QVariant() : QVariant(id.toInt());
        p.code = text("F_PJcode");
        p.name = text("F_PJname");
        p.type = text("F_type");
        p.spec = text("F_spec");
        p.brand = text("F_pinpai");
        p.address = text("F_address");
        p.unit = text("F_unit");
        p.amount = m_parts.value(r, QStringLiteral("F_amount")).toDouble();
        p.price = m_parts.value(r, QStringLiteral("F_price")).toDouble();
        p.total = m_parts.value(r, QStringLiteral("F_totalprice")).toDouble();
        p.memo = text("F_mem");
        out << p;
    }
    return out;
}

void TfrmCltBXedit::addParts()
{
    if (mode() != NewMode)
        return;
    QSet<int> chosen;
    // Only lines with a part id keep parts out of the picker; a typed but unresolved code keeps
    // nothing out.
    for (int r = 0; r < m_parts.rowCount(); ++r)
        if (!m_parts.value(r, QStringLiteral("F_PJid")).isNull())
            chosen.insert(m_parts.value(r, QStringLiteral("F_PJid")).toInt());
    TDLGpjInfoXZ picker(chosen, this);
    // Each part chosen in the modal picker appends a new line.
    connect(&picker, &TDLGpjInfoXZ::partChosen, this, [this](const QVariantMap &part) { takePart(part); });
    picker.RunQuery();
    picker.exec();
}

void TfrmCltBXedit::removePart()
{
    const int row = m_grid->currentRow();
    if (mode() != NewMode || row < 0)
        return;
    // After confirmation, the model row behind the current grid row is removed.
    const int record = m_grid->recordRow(row);
    if (ShowMess(QStringLiteral("真的要删除当前名为 \"%1\"配件吗？")
                     .arg(m_parts.value(record, QStringLiteral("F_PJname")).toString()),
                 MessQuestion)
        != AnswerYes)
        return;
    m_model->removeRow(record);
}

void TfrmCltBXedit::lookUpPartCode(int row)
{
    const QString code = m_parts.value(row, QStringLiteral("F_PJcode")).toString().trimmed();
    // A row that holds its part already was not typed into since: nothing to look up.
    if (mode() != NewMode || code.isEmpty() || !m_parts.value(row, QStringLiteral("F_PJid")).isNull())
        return;
    // The lookup is limited to the session's area scope.
    const BoundStatement s = repairs::PartQueries::byCode(code, Session::current().areaScope(), dmData().ADOcnn());
    QSqlQuery q(dmData().ADOcnn());
    if (!dmData().OpenQuery(q, s.sql, s.binds))
        return;
    QList<QVariantMap> found;
    // Two rows are enough to tell none, one and several apart, so the rest are not read.
    while (q.next() && found.size() < 2) {
        QVariantMap part;
        for (int i = 0; i < q.record().count(); ++i)
            part.insert(q.record().fieldName(i), q.value(i));
        found << part;
    }
    if (found.isEmpty()) {
        ShowMess(QStringLiteral("配件编号 \"%1\" 不存在，请检查输入？").arg(code), MessInformation);
        return;
    }
    if (found.size() == 1) {
        takePart(found.first(), row);
        return;
    }
    // When several parts share the code, the typed line is dropped and the picker opens so the
    // user chooses one.
    m_model->removeRow(row);
    addParts();
}

repairs::Repair TfrmCltBXedit::repair() const
{
    const RecordForm *f = form();
    repairs::Repair r;
    r.code = f->text(QStringLiteral("F_code"));
    r.house = m_house;
    r.area = f->text(QStringLiteral("F_XQname"));
    r.building = f->text(QStringLiteral("F_LDcode"));
    r.room = f->text(QStringLiteral("F_FZcode"));
    r.owner = f->text(QStringLiteral("F_FZname"));
    r.reported = DateInput::dayOf(f->value(QStringLiteral("F_bxDate")));
    r.receiver = f->text(QStringLiteral("F_JDemp"));
    r.fault = f->text(QStringLiteral("F_memo1"));
    r.serviceFee = f->value(QStringLiteral("F_fwPrice")).toDouble();
    r.repairman = f->text(QStringLiteral("F_WXemp"));
    const QDate repaired = DateInput::dayOf(f->value(QStringLiteral("F_xfDate")));
    // A date not after the fixed cut-off in this line gives a null repaired date, as does an
    // invalid one.
    r.repaired = repaired.isValid() && repaired > QDate(1901, 8, 14) ? repaired : QDate();
    r.satisfaction = f->text(QStringLiteral("F_MYtype"));
    r.result = f->text(QStringLiteral("F_memo2"));
    // Materials carry the stored value, not the batch sum.
    r.materials = m_storedMaterials;
    return r;
}

std::optional<QVariant> TfrmCltBXedit::writeRecord(const QVariant &id)
{
    // Commits any cell still in edit so the batch holds it before it is read.
    m_grid->commitEditing();
    if (!form()->checkReadable())
        return std::nullopt;
    const repairs::RepairRecords records(dmData().ADOcnn(), Session::current().areaScope());
    QString code;
    const RuleOutcome outcome =
        mode() == NewMode ? records.create(repair(), partsOfBatch(), &code) : records.change(id.toInt(), repair());
    if (!outcome.isDone()) {
        ShowMess(outcome.message, outcome.kind);
        // Focus moves to the child widget named by the outcome, when one exists.
        if (QWidget *input = outcome.focus.isEmpty() ? nullptr : findChild<QWidget *>(outcome.focus))
            input->setFocus(Qt::OtherFocusReason);
        return std::nullopt;
    }
    // The generated code is shown in the form.
    if (!code.isEmpty())
        form()->setValue(QStringLiteral("F_code"), code);
    // New mode returns the id the rules created; a change returns the id it was given.
    return mode() == NewMode ? QVariant(outcome.id) : id;
}

void TfrmCltBXedit::showSavedRow(const QVariant &id)
{
    // Refreshes the list before locating so the saved row is found.
    listWindow()->RefreshList();
    listWindow()->locateId(id);
}
