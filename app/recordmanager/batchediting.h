#pragma once

#include "app/recordmanager/batchdef.h"

#include <QObject>
#include <QPointer>

class GridView;
class PendingBatchModel;
class QAction;
class QWidget;
class RecordWindow;
class WindowToolBar;

// The two states of a list window whose record set is a pending batch
// (BatchDef): browsing, and batch editing while changes wait. It owns the
// described actions with their buttons under the grid and their entries at
// the end of each grid's pop-up menu, switches the toolbar, the key columns
// and the grids' typing, and writes or drops the batch.
class BatchEditing : public QObject {
    Q_OBJECT
public:
    BatchEditing(const BatchDef &definition, RecordWindow *window, PendingBatch *batch, PendingBatchModel *model,
                 WindowToolBar *toolBar);

    // A grid over the batch: it gets the pop-up entries, the key-column
    // tint while editing and the designed tint always.
    void addGrid(GridView *grid, const QStringList &tintedColumns = {});
    // A widget that could re-read the list (a filter, a chooser): disabled
    // while changes wait.
    void holdWhileEditing(QWidget *widget);
    QWidget *buttonBar() const { return m_buttons; }
    QAction *action(const QString &name) const;

    bool isEditing() const { return m_editing; }
    bool typingAllowed() const { return m_typing; }

    // Batch editing; typing: whether the grids take typing (the grid-edit
    // action) or stay read-only (after a generation or a date change).
    void enterEditing(bool typing);
    // Writes the batch (a row being typed is taken first); back to browsing
    // when written, otherwise the refusal is shown and the batch stays
    // pending in batch editing.
    bool save();
    // Drops every change; back to browsing.
    void cancel();
    // Whether the window may close now: while editing, the described question
    // decides (yes stays, no drops the changes).
    bool mayClose();

signals:
    void editingChanged(bool editing);

private:
    void setEditing(bool editing, bool typing);
    void applyToGrid(GridView *grid);
    void commitTyping();
    RuleOutcome write();

    BatchDef m_def;
    RecordWindow *m_window;
    PendingBatch *m_batch;
    PendingBatchModel *m_model;
    WindowToolBar *m_toolBar;
    QWidget *m_buttons;
    QList<QAction *> m_actions;
    QList<QPair<GridView *, QStringList>> m_grids;
    QList<QPointer<QWidget>> m_held;
    QHash<QString, bool> m_recordButtons;   // enabled state of 新增/修改/删除 before editing
    bool m_editing = false;
    bool m_typing = false;
};
