#pragma once

#include "app/charts/chartdata.h"
#include "app/grid/gridcolumn.h"
#include "app/grid/gridview.h"
#include "app/recordmanager/batchdef.h"
#include "app/recordmanager/detaildef.h"
#include "app/recordmanager/filterdef.h"
#include "app/rules/clausebuilder.h"
#include "app/rules/recordsaver.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class RecordEditWindow;
class RecordForm;
class RecordListWindow;
class RecordWindow;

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
// The ordinary variations are data too: tick boxes and fixed items of the
// filter bar (FilterDef), a further list condition (listCondition), a value
// list beside the grid (valueList), extra toolbar buttons (extraButtons), the
// delete question (deleteQuestion), the edit window a list opens
// (makeEditWindow), required, unique and computed inputs (FieldDef) and the
// input focused after a continuous add (focusAfterAdd). A function with rules
// of its own subclasses RecordEditWindow for the FormSaveRules hooks that
// touch other rows (writeDependents(), carryOver()), all run in the save's
// transaction. SingleRecordWindow and StatisticsWindow are the other variants.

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
    TickDate,   // date with a tick box in front; unticked stores the empty-date marker
                // (or the open-end marker with OpenEnd)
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
    BesideThePrevious = 0x40, // placed in the previous input's cell, after it, without a caption
    OpenEnd = 0x80,         // TickDate: unticked means an open end (3000-08-14), not "no date"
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
    // Refused empty (after trimming) with this message, kind 3; empty: not required.
    QString requiredMessage{};
    // Unique within the table: a value another row holds refuses the save
    // with this message of this kind (MessError, MessInformation ...), or
    // silently with an empty message; the focus goes to the input either way.
    bool unique = false;
    QString uniqueMessage{};
    int uniqueMessageKind = 3;
    // Proposed from other inputs whenever one of them changes (amount =
    // quantity × price); typed over, the value stays, and a loaded row shows
    // its stored value.
    QStringList computedFrom{};
    std::function<QVariant(const RecordForm &form)> compute{};
};

// One report layout of "打印" / "设置": a template of the Qr folder, or the
// grid itself printed as shown.
struct ReportDef {
    QString caption{};          // menu entry, e.g. "打印格式一"
    QString templateName{};     // frFYinfoGL; empty for the grid print
    QString designCaption{};    // its entry in the "设置" menu; empty for caption
};

// A button a window adds to the standard toolbar, before or after a named one.
struct ExtraButtonDef {
    enum Place { Before, After };
    QString name{};             // tbPZ
    QString caption{};          // "销售"
    QString anchor{};           // tbEdit
    Place place = Before;
    std::function<void(RecordWindow &window)> action{};
    int icon = -1;              // a QStyle::StandardPixmap; -1 for none
};

// The value list beside the grid: a kind selector, the distinct values of
// the kind's column, "全部" for no condition; the chosen value narrows the
// list to the rows holding it.
struct ValueListDef {
    struct Kind {
        QString caption{};      // "内容类型"
        QString column{};       // F_type
        // Fixed rows instead of the column's distinct values, each with the
        // stored value it stands for ("支取" for F_operFlag -1).
        QList<QPair<QString, QVariant>> fixedRows{};
        // When the window opens the rows are the operator's areas of the
        // areas table, later the column's values.
        bool areasAtOpening = false;
    };
    QList<Kind> kinds{};        // none: the window has no value list
    int width = 160;
    QString toggleName{};       // a checkable "列表" button first in the filter bar shows and hides it

    bool isEmpty() const { return kinds.isEmpty(); }
};

// The question before a delete: before + the current row's field + after.
struct DeleteQuestion {
    enum Box {
        OkCancel,   // caption "系统提示", OK and Cancel; anything but Cancel goes on
        Question,   // ShowMess kind 1; anything but No goes on
    };
    QString before = QStringLiteral("真的要删除当前编号");
    QString field = QStringLiteral("F_code");
    QString after = QStringLiteral("吗？");
    Box box = OkCancel;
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
    QStringList totalFormatFields{};   // columns shown with TotalFormat after the class's formats
    GridColumns columns{};      // the designed columns, kept when the key has no rows
    GridView::SortMode sortMode = GridView::SortMode::None;
    bool sortDescendingFirst = false;   // a first title click sorts descending
    QList<ReportDef> reports{}; // first is the default of "打印" and "设置"
    QString exportTitle{};      // "导出"; empty: no export button
    QList<DetailDef> details{}; // grids of rows belonging to the current row, below the grid
    bool multiSelect = false;   // rows may be selected several at a time (Ctrl, Shift)
    QString flagRowsBy{};       // rows whose field holds a non-zero value are drawn in red
    DeleteQuestion deleteQuestion{};
    // Refuses the delete of a row as stored (read locked in the delete's
    // transaction) with its message; empty: every row may be deleted.
    RecordSaver::RemoveCheck deleteCheck{};
    // Rows deleted with the row, in the delete's transaction (a part's journal).
    RecordSaver::RemoveAlso deleteAlso{};
    QList<ExtraButtonDef> extraButtons{};
    // The record set held as a pending batch, edited in the grid and written
    // at once; empty for an ordinary read-only record set.
    BatchDef batch{};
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
    // The input focused after a continuous-add save; empty for the first after the code.
    QString focusAfterAdd{};
    // The input focused when the window opens; empty for the first after the code.
    QString focusOnOpen{};
};

// A record-manager list window: toolbar, filter bar, grid, status bar and its edit window.
struct ListWindowDef : RecordWindowDef {
    QList<FilterDef> filters{};
    EditWindowDef editor{};     // used when the window makes no edit window of its own
    // The function's own edit window over editor; empty for the plain one.
    std::function<RecordEditWindow *(const EditWindowDef &editor, RecordListWindow *list)> makeEditWindow{};
    // " and ..." conditions of the window's own with their values, after the filter's.
    BoundStatement listCondition{};
    ValueListDef valueList{};
    // Record actions a function does its own way, each replacing the whole
    // standard action (its empty-list check too); empty for the standard ones.
    std::function<void(RecordListWindow &list)> onNew{}, onEdit{}, onDelete{};
};

// A criterion of a statistics window: a date bound with its tick box, or an
// input the field factory makes as it makes the edit windows' (a line, a
// code-list or lookup drop-down filled on entry, the area box limited to the
// operator's areas), matched against its column.
struct CriterionDef {
    // Month: a month picker with its tick box; the rows whose period from
    // untilColumn to column overlaps the month.
    enum Kind { DateFrom, DateTo, Text, CodeList, Lookup, Area, Month };
    Kind kind = Text;
    QString caption{};          // "自", "房间编号："
    QString column{};           // F_bxDate
    QString widgetName{};       // dtpFrom, edtFZcode
    ClauseBuilder::Match match = ClauseBuilder::Match::Contains;
    QString codeList{};         // CodeList: the t_code category of its drop-down
    QString tickName{};         // dates: the tick box switching the criterion on
    QString source{};           // Lookup: the statement filling its drop-down
    QString untilColumn{};      // Month: the column of the period's start
    // Handed to the query step as a value (StatisticsQuery::values) instead
    // of a condition, for a step that uses it its own way (a period's bounds).
    bool toStep = false;

    bool isDate() const { return kind == DateFrom || kind == DateTo; }
    // The input of a text or drop-down criterion as the field factory takes it.
    FieldDef input() const
    {
        static const Editor editors[] = {Editor::Date, Editor::Date, Editor::Line,
                                         Editor::CodeList, Editor::Lookup, Editor::Area, Editor::Month};
        FieldDef f;
        f.column = column;
        f.caption = caption;
        f.widgetName = widgetName;
        f.editor = editors[kind];
        f.source = kind == CodeList ? codeList : source;
        return f;
    }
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
    QString beforeField{};      // or, without afterField, come before this one
    // The value columns the report templates print; when more names carry
    // amounts, a template print first shows templateWarning (kind 0).
    int templateColumns = 0;
    QString templateWarning{};
};

// What the query step of a statistics window works with.
struct StatisticsQuery {
    BoundStatement criteria;    // " and ..." conditions of the criteria, with their values
    QStringList pivotNames;     // the names of the value columns, in order
    int page = 0;               // the result page shown, whose result is opened
    // The criteria handed over as values, by widget name: a ticked date, a
    // trimmed text that is not empty; and the window's own values.
    QVariantMap values;
};

// A bar chart beside the grid, following the grid's criteria: one category
// per result row with a bar per field, or figures the chart reads itself.
struct ChartDef {
    QString name{};             // objectName of the panel
    QString title{};
    QString categoryField{};    // the rows' category, e.g. F_name
    QList<QPair<QString, QString>> seriesFields{};  // field and series title
    std::function<bool(QSqlDatabase db, const StatisticsQuery &query, ChartData *data)> load{};
    int width = 420;

    bool isEmpty() const { return categoryField.isEmpty() && !load; }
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
    // The result shows as the window opens (a statistics without dates to choose).
    bool queryAtOpening = false;
    // Status panel 3 before the number of rows.
    QString countCaption = QStringLiteral("记录数/");
    // Criteria in rows of this many; 0 for one row.
    int criteriaPerRow = 0;
    // A chart beside the grid (or the pages), with "图表" to print or save it.
    ChartDef chart{};
};
