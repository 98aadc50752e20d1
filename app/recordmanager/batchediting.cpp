/*
 * Switches a record window's pending batch between browsing and batch editing. The constructor
 * builds one QAction and one push button per action definition and wires each by its kind. addGrid
 * appends those actions to a grid's menu and remembers its tinted columns. setEditing is the
 * single place that changes mode: it enables actions, saves and restores the toolbar's record
 * buttons, sets key columns read-only, re-tints every grid and disables held widgets. save commits
 * typing, writes, leaves editing and reloads. cancel and mayClose drop the batch.
 */
#include "app/recordmanager/batchediting.h"

#include "app/datamodule.h"
#include "app/grid/gridcelldelegate.h"
#include "app/grid/gridmodel.h"
#include "app/grid/gridview.h"
#include "app/grid/pendingbatchmodel.h"
#include "app/recordmanager/recordwindow.h"
#include "app/recordmanager/windowtoolbar.h"
#include "app/rules/messages.h"
#include "app/rules/writerefusals.h"
#include "db/conflict.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPushButton>
#include <QToolButton>

Q_LOGGING_CATEGORY(lcBatch, "velmora.batch")

namespace {

// Toolbar buttons disabled while batch editing and restored afterwards.
const QStringList kRecordButtons{QStringLiteral("tbNew"), QStringLiteral("tbEdit"), QStringLiteral("tbDel")};

}  // namespace

BatchEditing::BatchEditing(const BatchDef &definition, RecordWindow *window, PendingBatch *batch,
                           PendingBatchModel *model, WindowToolBar *toolBar)
    : QObject(window), m_def(definition), m_window(window), m_batch(batch), m_model(model), m_toolBar(toolBar),
      m_buttons(new QWidget(window))
{
    m_buttons->setObjectName(QStringLiteral("pnlBatchActions"));
    auto *row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(4, 2, 4, 2);
    row->addStretch();
    // The button follows the action's enabled state through the changed signal, and a click
    // triggers the action, so enabling the action governs both.
    for (const BatchActionDef &a : std::as_const(m_def.actions)) {
        auto *action = new QAction(a.caption, window);
        action->setObjectName(a.name);
        auto *button = new QPushButton(a.caption, m_buttons);
        button->setObjectName(QStringLiteral("btn") + a.name);
        button->setAutoDefault(false);
        connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        switch (a.kind) {
        case BatchActionDef::Own:
            // run is captured by value; an empty run makes the action do nothing.
            connect(action, &QAction::triggered, this, [this, run = a.run] {
                if (run)
                    run(*m_window);
            });
            break;
        case BatchActionDef::GridEdit:
            connect(action, &QAction::triggered, this, [this] { enterEditing(true); });
            break;
        case BatchActionDef::Save:
            connect(action, &QAction::triggered, this, [this] { save(); });
            break;
        case BatchActionDef::Cancel:
            connect(action, &QAction::triggered, this, [this] { cancel(); });
            break;
        }
        row->addWidget(button);
        m_actions << action;
    }
    row->addStretch();
    // The lock is installed only when the definition has one; the model then asks it per row.
    if (m_def.lockedRow)
        m_model->setRowLock([this](int r) { return m_def.lockedRow(*m_batch, r); });
    // Starts in browsing: Own and GridEdit actions enabled, Save and Cancel disabled, toolbar
    // shown.
    setEditing(false, false);
}

QAction *BatchEditing::action(const QString &name) const
{
    for (QAction *a : m_actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void BatchEditing::addGrid(GridView *grid, const QStringList &tintedColumns)
{
    // A separator, then every batch action, are appended to the grid's actions.
    auto *separator = new QAction(grid);
    separator->setSeparator(true);
    grid->addAction(separator);
    grid->addActions(m_actions);
    // Stored so applyToGrid can re-tint this grid on each mode change.
    m_grids.append({grid, tintedColumns});
    applyToGrid(grid);
}

void BatchEditing::holdWhileEditing(QWidget *widget)
{
    m_held << widget;
    // A widget registered during batch editing is disabled at once.
    widget->setEnabled(!m_editing);
}

void BatchEditing::applyToGrid(GridView *grid)
{
    QStringList tinted;
    // The grid's own tinted columns, plus the key columns while editing. If a grid was added
    // twice, the later entry's columns win.
    for (const auto &[g, columns] : std::as_const(m_grids))
        if (g == grid)
            tinted = columns;
    if (m_editing)
        tinted << m_def.keyColumns;
    if (auto *cells = qobject_cast<GridCellDelegate *>(grid->itemDelegate()))
        cells->tintFields(tinted);
    // Grids take typing only in editing entered through the grid-edit action.
    grid->setTypedInto(m_typing);
}

void BatchEditing::setEditing(bool editing, bool typing)
{
    const bool wasEditing = m_editing;
    m_editing = editing;
    // Typing is never on outside editing.
    m_typing = editing && typing;
    for (int i = 0; i < m_actions.size(); ++i) {
        // Save and Cancel are enabled only while editing, all others only while browsing. For
        // example, with [GridEdit, Save, Cancel] in browsing, only GridEdit is enabled.
        const bool forEditing = m_def.actions.at(i).kind == BatchActionDef::Save
                                || m_def.actions.at(i).kind == BatchActionDef::Cancel;
        m_actions.at(i)->setEnabled(forEditing == editing);
    }
    // New, edit and delete are unavailable in batch editing, by their keys too.
    if (editing && !wasEditing) {
        // States are saved only on entering, so a repeated setEditing(true) does not overwrite
        // them with the disabled state.
        for (const QString &name : kRecordButtons)
            if (QToolButton *b = m_toolBar->button(name)) {
                m_recordButtons.insert(name, b->isEnabled());
                b->setEnabled(false);
            }
    } else if (!editing && wasEditing) {
        // Restores each button as it was before editing, then forgets the saved states.
        for (auto it = m_recordButtons.cbegin(); it != m_recordButtons.cend(); ++it)
            m_toolBar->setButtonEnabled(it.key(), it.value());
        m_recordButtons.clear();
    }
    m_toolBar->setVisible(!editing);
    m_model->setReadOnlyColumns(editing ? m_def.keyColumns : QStringList());
    for (const auto &grid : std::as_const(m_grids))
        applyToGrid(grid.first);
    // QPointer skips held widgets that have been destroyed.
    for (const QPointer<QWidget> &w : std::as_const(m_held))
        if (w)
            w->setEnabled(!editing);
    // Emitted only on a real change of mode.
    if (editing != wasEditing)
        emit editingChanged(editing);
}

void BatchEditing::enterEditing(bool typing)
{
    setEditing(true, typing);
}

void BatchEditing::commitTyping()
{
    // Closes open cell editors so typed values reach the batch before it is written.
    for (const auto &grid : std::as_const(m_grids))
        grid.first->commitEditing();
}

RuleOutcome BatchEditing::write()
{
    QSqlDatabase db = dmData().ADOcnn();
    // A custom write receives the connection and the batch, and its outcome is returned as is.
    if (m_def.write)
        return m_def.write(db, *m_batch);
    const PendingBatch::WriteResult result = m_batch->write(db);
    switch (result.status) {
    case PendingBatch::WriteResult::Written:
        return RuleOutcome::done();
    case PendingBatch::WriteResult::Gone:
        // Gone becomes a warning refusal with the standard message.
        return RuleOutcome::refused(WriteRefusals::goneOnSave(), MessWarning);
    case PendingBatch::WriteResult::Failed:
        break;
    }
    qCWarning(lcBatch).noquote() << "writing" << m_batch->table() << "failed:" << result.error;
    // A conflicted write gets the shared conflict text; otherwise the definition's failure text.
    return RuleOutcome::failed(result.conflicted ? db::conflictMessage() : m_def.writeFailed);
}

bool BatchEditing::save()
{
    commitTyping();
    const RuleOutcome outcome = write();
    if (!outcome.isDone()) {
        // An outcome without text falls back to writeFailed.
        ShowMess(outcome.message.isEmpty() ? m_def.writeFailed : outcome.message, outcome.kind);
        // Failure keeps batch editing on and the batch pending.
        return false;
    }
    setEditing(false, false);
    // The rows as stored, new ones with their F_ID.
    m_model->reload();
    return true;
}

void BatchEditing::cancel()
{
    // Open editors are cancelled first so unfinished typing is not committed into the batch being
    // discarded.
    for (const auto &grid : std::as_const(m_grids))
        grid.first->cancelEditing();
    setEditing(false, false);
    m_batch->discard();
    m_model->reload();
}

bool BatchEditing::mayClose()
{
    if (!m_editing)
        return true;
    // Yes to the question keeps the window open. No, or no question at all, drops the changes and
    // lets it close.
    if (!m_def.closeQuestion.isEmpty() && ShowMess(m_def.closeQuestion, MessQuestion) == AnswerYes)
        return false;
    cancel();
    return true;
}
