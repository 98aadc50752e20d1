#pragma once

#include "app/rules/pendingbatch.h"
#include "app/rules/ruleoutcome.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class RecordWindow;

// An action of a batch-edited list: a button under the grid and an entry at
// the end of every grid's pop-up menu. Its kind says when it is enabled and
// what it does; a window's own actions (a generation, a date dialog) run
// their function and work only while browsing.
struct BatchActionDef {
    enum Kind {
        Own,        // the window's function, while browsing
        GridEdit,   // lets the grids take typing: batch editing
        Save,       // writes the batch, back to browsing
        Cancel,     // drops the batch, back to browsing
    };
    QString name{};             // objectName of the action; its button is "btn" + name
    QString caption{};          // "网格编辑记录"
    Kind kind = Own;
    std::function<void(RecordWindow &window)> run{};
};

// A list window whose own record set is held as a pending batch (the payable
// fees of an item, the households of a shared meter, the ticks at the cash
// desk, a code list, an import result): the list statement loads the batch;
// the window is browsing, or batch editing while changes wait to be written
// or dropped. In batch editing the toolbar is hidden (new, edit and delete
// are unavailable, their keys too), the key columns are read-only and drawn
// aqua in every grid, and the grids take typing only after the grid-edit
// action; locked rows never take typing.
struct BatchDef {
    QList<BatchActionDef> actions{};
    QStringList keyColumns{};
    // Field rules of the record set (PendingBatch::addFieldRule).
    std::function<void(PendingBatch &batch)> installRules{};
    // A row the grid never changes (a paid fee); empty: none.
    std::function<bool(const PendingBatch &batch, int row)> lockedRow{};
    // Writes the whole batch in one transaction; a refusal or failure leaves
    // it pending. Empty: PendingBatch::write.
    std::function<RuleOutcome(QSqlDatabase db, PendingBatch &batch)> write{};
    // Asked (kind 1) when the window closes while batch editing: yes keeps it
    // open, no closes it and drops the changes.
    QString closeQuestion{};
    QString writeFailed = QStringLiteral("保存失败，请检测数据库连接！");

    bool isEmpty() const { return actions.isEmpty(); }
};
