#pragma once

#include "app/grid/gridcolumn.h"
#include "app/grid/gridview.h"
#include "app/rules/pendingbatch.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// A toolbar button a description asks for: its objectName and caption.
struct ButtonDef {
    QString name{};             // tbSaveDetail
    QString caption{};          // "保存当前编辑"
};

// The detail grid of a window: the rows of another table that belong to the
// current row of the window's grid (the parts of a repair, the households of
// a shared meter). It is queried again whenever the master row changes and is
// empty while there is no master row. With batch set its rows can be typed
// into, added and removed; the changes are held as a pending batch until the
// window writes them all or drops them all, and the master grid stays where it
// is until then.
struct DetailDef {
    QString table{};            // t_ZHBXdetail
    // Default "select * from <table> where <detailColumn> = :master "; a
    // statement of its own binds :master the same way.
    QString selectSql{};
    QString orderBy{};          // "order by F_PJcode"
    QString masterColumn = QStringLiteral("F_code");    // field of the master row
    QString detailColumn = QStringLiteral("F_code");    // field of the detail rows bound to it
    QString gridName = QStringLiteral("DBGridEh2");
    QString gridKey{};          // cfg_Grid key
    int formatClass = 0;        // ApplyColumnFormats class, 0 for none
    GridColumns columns{};
    // What a click on a column title sorts; the sort stays while the master row changes.
    GridView::SortMode sortMode = GridView::SortMode::None;
    // The criteria of a statistics window narrow the detail rows too.
    bool followsCriteria = false;
    bool batch = false;
    // A double click on a row edits the master row, as on the master grid.
    bool doubleClickEdits = false;
    // Rules that keep derived columns in step, whoever changes a value.
    QList<QPair<QStringList, PendingBatch::FieldRule>> fieldRules{};
    // Buttons the window adds to its toolbar for the batch; none when the name is empty.
    ButtonDef saveButton{};     // writes every change in one transaction
    ButtonDef cancelButton{};   // drops every change
};
