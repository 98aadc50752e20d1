#pragma once

#include "app/grid/gridcolumn.h"
#include "app/grid/gridview.h"
#include "app/recordmanager/detaildef.h"
#include "app/rules/clausebuilder.h"
#include "app/rules/recordsaver.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// The descriptions from which the record-manager windows are built. A
// function's list window, edit window or statistics window is one of these
// filled in (its table, columns, filters, inputs and reports); the window
// classes add only what their function does beyond the pattern.
//
// A list window with its edit window, by description alone:
//
//   ListWindowDef d;
//   d.className = "TfrmBJinfoGL"; d.caption = "保洁绿化管理"; d.table = "T_BJinfo";
//   d.gridKey = "BJinfoGL"; d.reports = {{"打印", "frBJinfoGL"}}; d.exportTitle = "保洁绿化管理";
//   d.columns = {{"F_code", "编号", 80}, {"F_type", "类型", 80}, ...};
//   d.filters = {{"编号", "F_code", ClauseBuilder::Match::Prefix}, {"类型", "F_type", Match::Contains, "bjtype"}};
//   d.editor.className = "TfrmBJinfoEdit"; d.editor.title = "保洁绿化"; d.editor.table = "T_BJinfo";
//   d.editor.codeWidth = 6;
//   d.editor.fields = {{"F_code", "编    号：", "edtCode", Editor::Line, {}, CodeField},
//                      {"F_type", "类    型：", "cbbType", Editor::CodeList, "bjtype"}, ...};
//   RecordListWindow window(d, owner);
//
// A function with rules of its own subclasses RecordListWindow (its own
// statement: listStatement(); its own edit window: createEditWindow()) and
// RecordEditWindow (checkInputs(), checkRow() and writeDependents() of
// FormSaveRules, all run in the save's transaction where they touch the
// database). SingleRecordWindow and StatisticsWindow are the other variants.

// The kind of input of a field in an edit form.
enum class Editor {
    Line,       // one line of text, trimmed on save
    Memo,       // several lines, saved as typed; Enter stays inside
    Integer,    // whole number; the decimal point is refused
    Number,     // plain number, shown whole
    Amount,     // quantity or area, shown with AmountFormat
    Price,      // unit price, shown with PriceFormat
    Money,      // money total, shown with TotalFormat
                // (numbers are saved unrounded: the formats limit only the decimals shown)
    Date,       // calendar day, yyyy-MM-dd
    Time,       // time of day, saved as "HH:mm:ss" text
    Month,      // calendar month, saved as "yyyy-MM" text, or its first day into a date column
    CodeList,   // drop-down filled from a t_code category on focus; free text allowed
    Lookup,     // drop-down filled from a statement on focus; free text allowed
    Area,       // drop-down of the residential areas the operator may see; free text allowed
    Check,      // tick box, stored as 0/1
};

// How a field behaves beyond its editor.
enum FieldFlag {
    NoFieldFlags = 0x0,
    CodeField = 0x1,        // the record's code: proposed for new rows, checked on save
    AlwaysReadOnly = 0x2,   // shown, never typed into
    ReadOnlyOnEdit = 0x4,   // read-only while an existing row is changed
    KeepOnNew = 0x8,        // keeps its value when the form is cleared for the next new row
    SkipTab = 0x10,         // left out of the Tab order
    NotSaved = 0x20,        // shown only; not written
};
Q_DECLARE_FLAGS(FieldFlags, FieldFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(FieldFlags)

// A column as the edit form and the save statements see it.
struct FieldDef {
    QString column{};       // F_code
    QString caption{};      // "小区编号："
    QString widgetName{};   // edtCode
    Editor editor = Editor::Line;
    QString source{};       // CodeList: the t_code category; Lookup: the statement filling the list
    FieldFlags flags = NoFieldFlags;
    int maxLength = 0;    // Line and drop-down inputs: characters allowed; 0 for the width the table declares
};

// One item of a list window's field selector ("查询类型：").
struct FilterDef {
    QString caption{};          // "编号"
    QString column{};           // F_code
    ClauseBuilder::Match match = ClauseBuilder::Match::Contains;
    QString codeList{};         // a t_code category: the value comes from a drop-down list of it
};

// One report layout of "打印" / "设置": a template of the Qr folder, or the
// grid itself printed as shown.
struct ReportDef {
    QString caption{};          // menu entry, e.g. "打印格式一"
    QString templateName{};     // frFYinfoGL; empty for the grid print
};

// What list, single-record and statistics windows share.
struct RecordWindowDef {
    QString className{};        // TfrmFYinfoGL: the window's objectName
    QString caption{};          // "费用项目设置"
    QString table{};            // T_FYinfo
    QString selectSql{};        // default "select * from <table> where (1=1) "
    bool areaScoped = true;   // the operator's area condition follows the select
    QString orderBy = QStringLiteral("order by F_code");
    QString gridKey{};          // cfg_Grid key
    int formatClass = 0;      // ApplyColumnFormats class, 0 for none
    GridColumns columns{};      // the designed columns, kept when the key has no rows
    GridView::SortMode sortMode = GridView::SortMode::None;
    QList<ReportDef> reports{}; // first is the default of "打印" and "设置"
    QString exportTitle{};      // "导出"; empty: no export button
    QList<DetailDef> details{}; // grids of rows belonging to the current row, below the grid
    bool multiSelect = false;   // rows may be selected several at a time (Ctrl, Shift)
};

// The edit window of a list window, or the input panel of the single-window variant.
struct EditWindowDef {
    QString className{};        // TfrmFYinfoEdit
    QString title{};            // "费用项目": captions "费用项目 - 新增" / "费用项目 - 修改"
    QString table{};            // T_FYinfo
    QList<FieldDef> fields{};   // in tab order; the code field first
    int codeWidth = 3;        // digits of the code's numeric tail
    RecordSaver::CodePolicy codeTaken = RecordSaver::CodePolicy::TakeNext;
    QString codeTakenMessage{}; // shown (kind 0) when codeTaken is Refuse
    QString emptyCodeMessage{}; // when set, an empty code is refused with it (kind 0)
    QStringList hints{};        // fixed lines shown beside the inputs
    int formColumns = 1;      // label/input pairs per row
};

// A record-manager list window: toolbar, filter bar, grid, status bar and its edit window.
struct ListWindowDef : RecordWindowDef {
    QList<FilterDef> filters{};
    EditWindowDef editor{};     // used when the window makes no edit window of its own
    // The field named in the delete question "真的要删除当前编号" + value + "吗？".
    QString deleteQuestionField = QStringLiteral("F_code");
};

// A criterion of a statistics window: a date bound with its tick box, or a text box.
struct CriterionDef {
    enum Kind { DateFrom, DateTo, Text, CodeList };
    Kind kind = Text;
    QString caption{};          // "自", "房间编号："
    QString column{};           // F_bxDate
    QString widgetName{};       // dtpFrom, edtFZcode
    ClauseBuilder::Match match = ClauseBuilder::Match::Contains;
    QString codeList{};         // CodeList: the t_code category of its drop-down
    QString tickName{};         // dates: the tick box switching the criterion on
};

// A result page of a statistics window with several: a tab with its own
// grid, result set, reports and export title.
struct ResultPageDef {
    QString caption{};          // " 按楼幢汇总 "
    QString gridName{};         // DBGridEh2
    QString gridKey{};          // cfg_Grid key
    GridColumns columns{};
    QString selectSql{};        // opened after the query step
    QString orderBy{};
    QList<ReportDef> reports{};
    QString exportTitle{};
};

// Value columns named after rows of another table (one money column per fee
// item): column <prefix>1 … <prefix>N, titled with the names in the order the
// statement gives them, as many as there are.
struct PivotDef {
    QString columnPrefix{};     // F_SZ
    QString namesSql{};         // "select F_name from T_FYinfo order by F_ID"
    GridColumn valueColumn{};   // width, format and footer of every value column
    QString afterField{};       // the value columns follow this field's column
};

// What the query step of a statistics window works with.
struct StatisticsQuery {
    BoundStatement criteria;    // " and ..." conditions of the criteria, with their values
    QStringList pivotNames;     // the names of the value columns, in order
    int page = 0;               // the result page shown, whose result is opened
};

// The query-first variant: criteria panel, "查询", no new, edit or delete.
struct StatisticsWindowDef : RecordWindowDef {
    QList<CriterionDef> criteria{};
    // Tabs of results, each opened by "查询" while it is shown; empty for the
    // one grid of the window. The first page's grid is the window's own.
    QList<ResultPageDef> pages{};
    PivotDef pivot{};
    // Runs before the result is opened, in one transaction: fills the
    // connection's scratch tables. False with the database's text stops the
    // query. With a query step the result is the description's selectSql (or
    // the page's) as it stands: the criteria went into the step.
    std::function<bool(QSqlDatabase db, const StatisticsQuery &query, QString *error)> queryStep{};
    // Navigation, print and export work before the first "查询".
    bool toolbarEnabledAtStart = false;
};
