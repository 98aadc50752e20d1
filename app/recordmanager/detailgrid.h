#pragma once

#include "app/recordmanager/detaildef.h"
#include "db/boundstatement.h"

#include <QSqlDatabase>
#include <QVariant>
#include <QWidget>

class GridView;
class PendingBatchModel;

// The grid of a DetailDef with its rows held in a pending batch. The window
// tells it which master row is current; it re-queries, or empties itself when
// there is none (a new master row). Editing is possible only when the
// description asks for a batch.
class DetailGrid : public QWidget {
    Q_OBJECT
public:
    explicit DetailGrid(const DetailDef &definition, QWidget *parent = nullptr);
    ~DetailGrid() override;

    const DetailDef &definition() const { return m_def; }
    GridView *grid() const { return m_grid; }
    PendingBatch &batch() { return m_batch; }
    PendingBatchModel *model() const { return m_model; }

    // Shows the rows of this master key; a null key empties the grid (detached).
    // False, with the message shown, when the query fails.
    bool showMaster(const QVariant &masterKey);
    // " and ..." conditions put before the ordering from the next showMaster on.
    void setCondition(const BoundStatement &condition) { m_condition = condition; }
    QVariant masterKey() const { return m_masterKey; }
    bool isDetached() const { return m_masterKey.isNull(); }

    bool hasChanges() const { return m_batch.hasChanges(); }
    // A new row bound to the current master; -1 when detached.
    int appendRow(const QVariantMap &values = QVariantMap());
    void removeCurrentRow();
    // Writes every change in one transaction (showing why not, when it fails)
    // or drops them; afterwards the rows are shown as stored.
    bool write(QSqlDatabase db);
    void discard();

signals:
    // Pending changes appeared or are gone (written or dropped).
    void changesPending(bool pending);

private:
    void notifyPending();

    DetailDef m_def;
    PendingBatch m_batch;
    PendingBatchModel *m_model;
    GridView *m_grid;
    QVariant m_masterKey;
    BoundStatement m_condition;
    bool m_pending = false;
};
