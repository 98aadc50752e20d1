#pragma once

#include "app/recordmanager/windowdefs.h"

// Short forms for writing window descriptions: column names and widget
// names in Latin-1, captions in UTF-8, the rest of each description at its
// defaults.
namespace describe {

// An input of an edit window.
FieldDef field(const char *column, const char *caption, const char *widget, Editor editor = Editor::Line,
               const char *source = "", FieldFlags flags = NoFieldFlags);
FieldDef field(const char *column, const char *caption, const char *widget, Editor editor, FieldFlags flags);
// An input whose value the form works out from the inputs it names.
FieldDef computed(FieldDef f, const QStringList &from, std::function<QVariant(const RecordForm &)> compute);
// A designed grid column.
GridColumn column(const char *fieldName, const char *caption, int width = 80);
// An item of the filter bar's field selector.
FilterDef filter(const char *caption, const char *column, ClauseBuilder::Match match, const char *codeList = "");

// A criterion of a statistics window; source is the code-list category of a
// CodeList or the statement of a Lookup.
CriterionDef criterion(CriterionDef::Kind kind, const char *caption, const char *column, const char *widget,
                       ClauseBuilder::Match match = ClauseBuilder::Match::Contains, const char *source = "");
// The pair "自" / "至" of date bounds on a column, each with its tick box
// (dtpFromDate/cbFromDate, dtptoDate/cbToDate).
QList<CriterionDef> dateRange(const char *caption, const char *column);
// A grid column with the footer "合  计", and one with a footer sum.
GridColumn titled(GridColumn c);
GridColumn summed(GridColumn c);

}  // namespace describe
