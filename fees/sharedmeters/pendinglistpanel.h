#pragma once

#include "app/grid/gridcolumn.h"
#include "app/rules/pendingbatch.h"

#include <QKeySequence>
#include <QWidget>

#include <functional>

class GridView;
class PendingBatchModel;
class QHBoxLayout;
class QPushButton;

// The list under a shared-meter or shared-fee edit window: rows of another
// table (households, shares) held as a pending batch until the window saves
// them with its record, with the buttons that change the list. Each button
// is also an entry of the grid's pop-up menu and has its key in the window.
class PendingListPanel : public QWidget {
    Q_OBJECT
public:
    PendingListPanel(const QString &table, const QString &caption, const GridColumns &columns, QWidget *parent);

    PendingBatch &batch() { return m_batch; }
    PendingBatchModel *model() const { return m_model; }
    GridView *grid() const { return m_grid; }

    // A button under the list (objectName name), in the order added.
    QPushButton *addButton(const QString &name, const QString &caption, const QKeySequence &key,
                           const std::function<void()> &action);
    // Typing goes into these columns only; none by default.
    void allowTyping(const QStringList &columns);

    // The batch row of the grid's current row; -1 for none.
    int currentRow() const;
    // Removes the current row once the question (made from that row) is
    // answered yes; false when there is no row or the answer was no.
    bool removeCurrentRow(const std::function<QString(int row)> &question);
    // Shows the batch again after it was loaded or its rows replaced.
    void reload();
    // Shows changed values of the same rows.
    void refreshValues();

private:
    PendingBatch m_batch;
    PendingBatchModel *m_model;
    GridView *m_grid;
    QHBoxLayout *m_buttons;
};
