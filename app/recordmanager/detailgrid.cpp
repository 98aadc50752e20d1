/*
 * Shows the detail rows of one master row in a grid, holding them in a PendingBatch that a
 * PendingBatchModel exposes to the GridView. showMaster queries the rows for a key and loads them
 * into the batch. appendRow and removeCurrentRow change the rows through the model, and write or
 * discard ends the changes and reloads the model. The model's change signals feed notifyPending,
 * which emits changesPending only when the batch's has-changes state flips.
 */
#include "app/recordmanager/detailgrid.h"

#include "app/datamodule.h"
#include "app/grid/gridmodel.h"
#include "app/grid/gridview.h"
#include "app/grid/pendingbatchmodel.h"
#include "app/rules/messages.h"
#include "app/rules/writerefusals.h"
#include "db/conflict.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcDetail, "velmora.detail")

namespace {

const QString kWriteFailed = QStringLiteral("保存失败，请检测数据库连接！");

}  // namespace

DetailGrid::DetailGrid(const DetailDef &definition, QWidget *parent)
    : QWidget(parent), m_def(definition), m_batch(definition.table), m_model(new PendingBatchModel(&m_batch, this)),
      m_grid(new GridView(this))
{
    setObjectName(m_def.gridName + QStringLiteral("Panel"));
    for (const auto &[columns, rule] : std::as_const(m_def.fieldRules))
        m_batch.addFieldRule(columns, rule);
    m_grid->setObjectName(m_def.gridName);
    m_grid->setColumns(m_def.columns);
    m_grid->setGridKey(m_def.gridKey);
    m_grid->setSortMode(m_def.sortMode);
    m_grid->setRecordSet(m_model);
    // Cells take typing only when the description asks for a batch.
    m_grid->setTypedInto(m_def.batch);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    // All four model signals go to one slot. notifyPending compares the state with m_pending, so
    // repeated signals without a change emit nothing.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &DetailGrid::notifyPending);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DetailGrid::notifyPending);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DetailGrid::notifyPending);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DetailGrid::notifyPending);
}

DetailGrid::~DetailGrid() = default;

bool DetailGrid::showMaster(const QVariant &masterKey)
{
    m_masterKey = masterKey;
    // The statement is the default select or the description's own, then the current condition,
    // then the ordering. For example: "select * from t_ZHBXdetail where F_code = :master "
    // followed by " and ...", a space and "order by F_PJcode". The trailing space of the default
    // keeps the condition apart.
    const QString sql = (m_def.selectSql.isEmpty() ? QStringLiteral("select * from ") + m_def.table
                                                         + QStringLiteral(" where ") + m_def.detailColumn
                                                         + QStringLiteral(" = :master ")
                                                   : m_def.selectSql)
                        + m_condition.sql + QLatin1Char(' ') + m_def.orderBy;
    // Detached, the query still runs (on no master) so that the grid knows its fields.
    QSqlQuery query(dmData().ADOcnn());
    QVariantMap binds = m_condition.binds;
    // Any null key, whatever its type, is bound as an untyped null. With the default statement "=
    // :master" then matches no row.
    binds.insert(QStringLiteral(":master"), masterKey.isNull() ? QVariant() : masterKey);
    const bool ok = TdmData::Execute(query, sql, binds);
    if (!ok) {
        qCWarning(lcDetail).noquote() << query.lastError().text() << "in" << sql.simplified();
        ShowMess(QStringLiteral("打开操作失败，请检查数据连接... "), MessError);
        // On failure the batch is emptied, so no rows of the previous master stay on show. The
        // model is reloaded on both paths.
        m_batch.clear();
    } else {
        m_batch.load(query);
    }
    m_model->reload();
    return ok;
}

int DetailGrid::appendRow(const QVariantMap &values)
{
    // While detached there is no key to bind, so no row is added.
    if (isDetached())
        return -1;
    QVariantMap bound = values;
    // The binding column always takes the current master key, even when values already held one.
    bound.insert(m_def.detailColumn, m_masterKey);
    return m_model->appendRow(bound);
}

void DetailGrid::removeCurrentRow()
{
    // The grid's current row is mapped to its record row before the model removes it.
    m_model->removeRow(m_grid->recordRow(m_grid->currentRow()));
}

bool DetailGrid::write(QSqlDatabase db)
{
    const PendingBatch::WriteResult result = m_batch.write(db);
    switch (result.status) {
    case PendingBatch::WriteResult::Written:
        // Only a written batch reloads the model. On Gone or Failed the model is left as it is and
        // the message is shown.
        m_model->reload();
        return true;
    case PendingBatch::WriteResult::Gone:
        ShowMess(WriteRefusals::goneOnSave(), MessWarning);
        return false;
    case PendingBatch::WriteResult::Failed:
        qCWarning(lcDetail).noquote() << "writing" << m_def.table << "failed:" << result.error;
        // A conflicted write gets the shared conflict message; any other failure gets the
        // connection message.
        ShowMess(result.conflicted ? db::conflictMessage() : kWriteFailed, MessError);
        return false;
    }
    // Reached only for a status outside the three handled cases.
    return false;
}

void DetailGrid::discard()
{
    m_batch.discard();
    m_model->reload();
}

void DetailGrid::notifyPending()
{
    const bool pending = m_batch.hasChanges();
    if (pending == m_pending)
        return;
    m_pending = pending;
    emit changesPending(pending);
}
