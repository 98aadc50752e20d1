#pragma once

#include "db/boundstatement.h"
#include "app/rules/clausebuilder.h"

#include <QString>
#include <QStringList>

// One item of a list window's filter bar. Most items are entries of the field
// selector ("查询类型："): the column searched, how, and where the value comes
// from (the text box, a code list or fixed items); an item without a column
// is a blank entry that adds no condition. A tick item is a tick box beside
// the value boxes that refreshes the list and adds its condition for the
// state it is in. A date bound is a date with a tick box that bounds its
// column from below or above while ticked; the first day of the month and
// today are preset. Qt Core only: the list statements of the rules use it too.
struct FilterDef {
    enum Kind { Field, Tick, DateFrom, DateTo };

    QString caption{};          // "编号"; a tick item's caption "包含已停用"
    QString column{};           // F_code; empty for a blank entry
    ClauseBuilder::Match match = ClauseBuilder::Match::Contains;
    QString codeList{};         // a t_code category: the value comes from a drop-down list of it
    QStringList fixedItems{};   // or from these fixed values
    Kind kind = Field;
    QString widgetName{};       // a tick item's tick box, "CheckBox2"
    BoundStatement whenTicked{};    // " and ..." conditions of a tick item's two states
    BoundStatement whenUnticked{};
    bool tickedAtStart = false;     // a date bound's tick box when the window opens

    bool usesDropDown() const { return !codeList.isEmpty() || !fixedItems.isEmpty(); }
    bool isBlank() const { return column.isEmpty(); }
    bool isTick() const { return kind == Tick; }
    bool isDateBound() const { return kind == DateFrom || kind == DateTo; }

    // A tick box of the filter bar with the conditions of its two states.
    static FilterDef tick(const QString &widgetName, const QString &caption, const BoundStatement &whenTicked = {},
                          const BoundStatement &whenUnticked = {})
    {
        FilterDef f;
        f.kind = Tick;
        f.widgetName = widgetName;
        f.caption = caption;
        f.whenTicked = whenTicked;
        f.whenUnticked = whenUnticked;
        return f;
    }

    // A date bound of the filter bar on a column.
    static FilterDef dateBound(Kind kind, const QString &widgetName, const QString &caption, const QString &column,
                               bool tickedAtStart)
    {
        FilterDef f;
        f.kind = kind;
        f.widgetName = widgetName;
        f.caption = caption;
        f.column = column;
        f.tickedAtStart = tickedAtStart;
        return f;
    }
};
