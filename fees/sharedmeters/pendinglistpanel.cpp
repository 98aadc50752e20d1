/*
 * Builds the panel that shows a pending batch in a read-only grid, with a row of buttons beneath
 * it. Each button is mirrored by a grid menu action, which also carries the window-wide key.
 */
#include "fees/sharedmeters/pendinglistpanel.h"

#include "app/rules/messages.h"

#include "app/grid/gridmodel.h"
#include "app/grid/gridview.h"
#include "app/grid/pendingbatchmodel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PendingListPanel::PendingListPanel(const QString &table, const QString &caption, const GridColumns &columns,
                                   QWidget *parent)
    : QWidget(parent), m_batch(table), m_model(new PendingBatchModel(&m_batch, this)), m_grid(new GridView(this)),
      m_buttons(new QHBoxLayout)
{
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setTabKeyNavigation(false);
    m_grid->setColumns(columns);
    m_grid->setRecordSet(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(caption, this));
    layout->addWidget(m_grid, 1);
    m_buttons->addStretch();
    layout->addLayout(m_buttons);
}

QPushButton *PendingListPanel::addButton(const QString &name, const QString &caption, const QKeySequence &key,
                                         const std::function<void()> &action)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    m_buttons->addWidget(button);
    connect(button, &QPushButton::clicked, this, action);
    auto *entry = new QAction(caption.simplified(), m_grid);
    entry->setObjectName(QStringLiteral("act") + name);
    if (!key.isEmpty()) {
        entry->setShortcut(key);
        // The shortcut reaches the window only if the panel already has a parent when the button
        // is added.
        entry->setShortcutContext(Qt::WindowShortcut);
        // The key works anywhere in the edit window, not only in the grid.
        if (QWidget *window = parentWidget() ? parentWidget()->window() : nullptr)
            window->addAction(entry);
    }
    // Triggering the entry clicks the button, so the menu, the key and a click all run one
    // handler.
    connect(entry, &QAction::triggered, button, &QPushButton::click);
    const QList<QAction *> menu = m_grid->actions();
    // Each entry goes before the current first entry, so the menu lists buttons in reverse of the
    // order they were added.
    m_grid->insertAction(menu.isEmpty() ? nullptr : menu.first(), entry);
    return button;
}

// Columns are matched case-insensitively, and all others become read-only. An empty list leaves
// every column read-only and turns typing off.
void PendingListPanel::allowTyping(const QStringList &columns)
{
    QStringList readOnly;
    for (const QString &column : m_batch.columns())
        if (!columns.contains(column, Qt::CaseInsensitive))
            readOnly << column;
    m_model->setReadOnlyColumns(readOnly);
    m_grid->setTypedInto(!columns.isEmpty());
}

int PendingListPanel::currentRow() const
{
    const int shown = m_grid->currentRow();
    // The grid may show rows in a different order, so the shown row is mapped back to its row in
    // the batch.
    return shown < 0 ? -1 : m_grid->recordRow(shown);
}

void PendingListPanel::reload()
{
    m_model->reload();
}

void PendingListPanel::refreshValues()
{
    m_model->refreshValues();
}

bool PendingListPanel::removeCurrentRow(const std::function<QString(int row)> &question)
{
    const int row = currentRow();
    // The question is built only when a row exists.
    if (row < 0 || ShowMess(question(row), MessQuestion) != AnswerYes)
        return false;
    m_model->removeRow(row);
    return true;
}
