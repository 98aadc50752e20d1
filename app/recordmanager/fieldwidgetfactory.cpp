/*
 * Maps a field description to one FieldInput subclass by its editor kind and passes the limit each
 * one needs. Line and combo inputs get a text length, number inputs a largest value, and a month
 * input whether its column is a date. The limits come from the table descriptions found through
 * db::findTable. create then applies the SkipTab and AlwaysReadOnly flags to whichever input was
 * made.
 */
#include "app/recordmanager/fieldwidgetfactory.h"

#include "app/recordmanager/inputs/checkinput.h"
#include "app/recordmanager/inputs/comboinput.h"
#include "app/recordmanager/inputs/dateinput.h"
#include "app/recordmanager/inputs/lineinput.h"
#include "app/recordmanager/inputs/memoinput.h"
#include "app/recordmanager/inputs/monthinput.h"
#include "app/recordmanager/inputs/numberinput.h"
#include "app/recordmanager/inputs/textlimit.h"
#include "app/recordmanager/inputs/tickdateinput.h"
#include "app/recordmanager/inputs/timeinput.h"
#include "app/recordmanager/numberedit.h"
#include "db/tables.h"

#include <QWidget>

namespace {

int textLimit(const FieldDef &field, const QString &table)
{
    // A positive maxLength in the description wins; zero or less falls back to the limit TextLimit
    // gives for the column.
    return field.maxLength > 0 ? field.maxLength : TextLimit::forColumn(table, field.column);
}

// A whole-number column holds 32 bits on either engine.
double largestNumber(const QString &table, const QString &column)
{
    const db::TableDef *t = db::findTable(table);
    const db::ColumnDef *c = t ? t->column(column) : nullptr;
    // Int columns are capped at 2147483647. Any other column type, and any table or column with no
    // description, gets NumberEdit::kLargest.
    return c && c->type == db::ColumnType::Int ? 2147483647.0 : NumberEdit::kLargest;
}

bool isDateColumn(const QString &table, const QString &column)
{
    const db::TableDef *t = db::findTable(table);
    const db::ColumnDef *c = t ? t->column(column) : nullptr;
    // A table or column with no description counts as not a date.
    return c && c->type == db::ColumnType::Date;
}

FieldInput *make(const FieldDef &field, const QString &table, QWidget *parent)
{
    switch (field.editor) {
    case Editor::Line:
        return new LineInput(field, textLimit(field, table), parent);
    case Editor::Memo:
        return new MemoInput(field, parent);
    case Editor::Integer:
    case Editor::Number:
    case Editor::Amount:
    case Editor::Price:
    case Editor::Money:
        return new NumberInput(field, largestNumber(table, field.column), parent);
    case Editor::Date:
        return new DateInput(field, parent);
    case Editor::Time:
        return new TimeInput(field, parent);
    case Editor::Month:
        return new MonthInput(field, isDateColumn(table, field.column), parent);
    case Editor::CodeList:
    case Editor::Lookup:
    case Editor::Area:
        return new ComboInput(field, textLimit(field, table), parent);
    case Editor::Check:
        return new CheckInput(field, parent);
    case Editor::TickDate:
        return new TickDateInput(field, parent);
    }
    // Reached only for an editor value outside the listed cases, which then gets a line input.
    return new LineInput(field, textLimit(field, table), parent);
}

}  // namespace

FieldInput *FieldWidgetFactory::create(const FieldDef &field, const QString &table, QWidget *parent)
{
    FieldInput *input = make(field, table, parent);
    if (field.flags & SkipTab)
        input->widget()->setFocusPolicy(Qt::ClickFocus);
    if (field.flags & AlwaysReadOnly)
        input->setReadOnly(true);
    return input;
}

void FieldWidgetFactory::setReadOnly(QWidget *input, const FieldDef &field, bool readOnly)
{
    // The field is not used. The input is found from its widget, and a widget that belongs to no
    // FieldInput is left alone.
    Q_UNUSED(field)
    if (FieldInput *f = FieldInput::of(input))
        f->setReadOnly(readOnly);
}
