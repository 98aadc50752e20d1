/*
 * Builds an input form from an edit window's field list and lets callers read, write, clear and
 * lock its inputs by column name, in any letter case. The constructor makes one input per field
 * through FieldWidgetFactory and places it in a CaptionGrid: memo fields take a whole row, and
 * fields flagged BesideThePrevious share the cell of the last placed input. It then chains the tab
 * order and connects computed fields to the inputs they are computed from. A change in a source
 * input calls recompute, which rewrites the dependent fields unless loadRecord or clearInputs is
 * running (m_loading). loadRecord also keeps the shown values in m_loaded, and firstUnreadable and
 * savedValues both skip NotSaved fields.
 */
#include "app/recordmanager/recordform.h"

#include "app/rules/messages.h"
#include "app/recordmanager/captiongrid.h"
#include "app/recordmanager/fieldwidgetfactory.h"
#include "app/recordmanager/inputs/fieldinput.h"
#include "app/recordmanager/numberedit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QScopedValueRollback>
#include <QVBoxLayout>

RecordForm::RecordForm(const EditWindowDef &definition, QWidget *parent)
    : QWidget(parent), m_fields(definition.fields), m_table(definition.table)
{
    setObjectName(QStringLiteral("pnlInputs"));
    // Clamped to at least 1, so a zero or negative formColumns still gives one pair per row and
    // the wrap test below is reached.
    const int perRow = qMax(1, definition.formColumns);
    auto *grid = new CaptionGrid(this, perRow);
    m_grid = grid;
    int row = 0;
    int pair = 0;
    QWidget *previous = nullptr;
    QWidget *placed = nullptr;
    // Placement trace with perRow 2 and fields A, B, memo M, C: A goes to row 0 pair 0, B to row 0
    // pair 1 (pair reaches 2, so row becomes 1), M starts row 1 whole-width (row becomes 2), and C
    // goes to row 2 pair 0.
    for (const FieldDef &f : std::as_const(m_fields)) {
        FieldInput *made = FieldWidgetFactory::create(f, definition.table, this);
        // Keyed by the lower-cased column, so fieldInput finds it in any case; a second field with
        // the same column replaces the first in this hash but stays in m_fields.
        m_inputs.insert(f.column.toLower(), made);
        QWidget *input = made->widget();
        const bool wide = f.editor == Editor::Memo;
        // The flag needs an input already placed; on the first field it falls through to normal
        // placement. A beside input moves neither row nor pair and does not become placed.
        if ((f.flags & BesideThePrevious) && placed) {
            placeBeside(grid, placed, input);
        } else {
            // A memo after a half-filled row starts on a fresh row so that it can span the full
            // width.
            if (wide && pair > 0) {
                ++row;
                pair = 0;
            }
            // A check box goes into the odd grid column of its pair, pair * 2 + 1, with no caption
            // beside it.
            if (f.editor == Editor::Check)
                grid->addWidget(input, row, pair * 2 + 1);
            else if (wide)
                grid->addWide(row, f.caption, input);
            else
                grid->add(row, pair, f.caption, input);
            if (wide || ++pair >= perRow) {
                ++row;
                pair = 0;
            }
            placed = input;
        }
        // Only inputs that take tab focus are chained, in field order, so the tab chain skips
        // read-only or focusless inputs.
        if (previous && (input->focusPolicy() & Qt::TabFocus))
            setTabOrder(previous, input);
        if (input->focusPolicy() & Qt::TabFocus)
            previous = input;
    }

    // Runs after the loop because sources are looked up through input(), which needs every input
    // to exist.
    followComputedSources();

    // Without hints the grid becomes the form's own layout. With hints, the grid and a column of
    // wrapped hint labels share a horizontal layout at a 3:2 stretch.
    if (definition.hints.isEmpty()) {
        setLayout(grid);
        return;
    }
    auto *hints = new QVBoxLayout;
    for (const QString &hint : definition.hints) {
        auto *label = new QLabel(hint, this);
        label->setWordWrap(true);
        hints->addWidget(label);
    }
    hints->addStretch();
    // Created with this as parent, so it becomes the form's layout, and the grid is nested inside
    // it.
    auto *outer = new QHBoxLayout(this);
    outer->addLayout(grid, 3);
    outer->addLayout(hints, 2);
}

// Swaps a widget in the grid for a container that holds it and the new widget, keeping the cell's
// row, column and spans. The first widget gets stretch 1, so the added widget keeps its own size.
// A widget that is not a direct item of the grid leaves the grid unchanged.
void RecordForm::placeBeside(QGridLayout *grid, QWidget *placed, QWidget *input)
{
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    const int index = grid->indexOf(placed);
    if (index < 0)
        return;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    grid->removeWidget(placed);
    auto *both = new QWidget(this);
    auto *layout = new QHBoxLayout(both);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(placed, 1);
    layout->addWidget(input);
    grid->addWidget(both, row, column, rowSpan, columnSpan);
}

void RecordForm::followComputedSources()
{
    // Gathers the computedFrom columns of every computed field. A column named by several fields
    // is connected once, because of the m_sourceColumns check below.
    QStringList sources;
    for (const FieldDef &f : std::as_const(m_fields))
        if (f.compute)
            sources << f.computedFrom;
    for (const QString &column : std::as_const(sources)) {
        QWidget *w = input(column);
        if (!w || m_sourceColumns.contains(w))
            continue;
        m_sourceColumns.insert(w, column);
        // A number input tells a change of its value apart from the
        // reformatting of its text on focus changes.
        if (auto *number = qobject_cast<NumberEdit *>(w)) {
            connect(number, &NumberEdit::valueChanged, this, [this, column] { recompute(column); });
            continue;
        }
        // For other widgets the notify signal of the user property is connected to sourceChanged;
        // a QLineEdit, for example, notifies through textChanged. The signal is found only at run
        // time, so the slot is looked up by signature. A widget without such a signal is not
        // followed.
        const QMetaProperty user = w->metaObject()->userProperty();
        if (user.hasNotifySignal())
            connect(w, user.notifySignal(), this, metaObject()->method(metaObject()->indexOfSlot("sourceChanged()")));
    }
}

void RecordForm::sourceChanged()
{
    // The sender is mapped back to the column it was registered under in followComputedSources.
    if (auto *w = qobject_cast<QWidget *>(sender()))
        recompute(m_sourceColumns.value(w));
}

void RecordForm::recompute(const QString &changedColumn)
{
    // During loadRecord or clearInputs the stored values, computed ones included, are shown as
    // they are rather than recomputed.
    if (m_loading)
        return;
    for (const FieldDef &f : std::as_const(m_fields)) {
        // Sources are matched case-insensitively. The new value goes through setValue, so a
        // computed input that is itself a source can trigger further recomputes.
        if (f.compute && f.computedFrom.contains(changedColumn, Qt::CaseInsensitive))
            setValue(f.column, f.compute(*this));
    }
}

const FieldDef *RecordForm::field(const QString &column) const
{
    // Linear search that returns a pointer into m_fields, or null when no column matches in any
    // case.
    for (const FieldDef &f : m_fields)
        if (f.column.compare(column, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QWidget *RecordForm::input(const QString &column) const
{
    FieldInput *f = fieldInput(column);
    return f ? f->widget() : nullptr;
}

FieldInput *RecordForm::fieldInput(const QString &column) const
{
    // Gives null for an unknown column, which value, setValue, input and setReadOnly turn into no
    // result or no effect.
    return m_inputs.value(column.toLower());
}

QString RecordForm::codeColumn() const
{
    // The first field carrying CodeField decides the column.
    for (const FieldDef &f : m_fields)
        if (f.flags & CodeField)
            return f.column;
    return QString();
}

QVariant RecordForm::value(const QString &column) const
{
    FieldInput *f = fieldInput(column);
    return f ? f->value() : QVariant();
}

void RecordForm::setValue(const QString &column, const QVariant &value)
{
    if (FieldInput *f = fieldInput(column))
        f->setValue(value);
}

void RecordForm::loadRecord(const std::function<QVariant(const QString &column)> &valueOf)
{
    // A loaded row shows its stored values, computed ones too.
    const QScopedValueRollback loading(m_loading, true);
    // valueOf is called once per field in field order. The value is remembered by lower-cased
    // column for loadedValue before the input is filled.
    m_loaded.clear();
    for (const FieldDef &f : std::as_const(m_fields)) {
        const QVariant v = valueOf(f.column);
        m_loaded.insert(f.column.toLower(), v);
        fieldInput(f.column)->setValue(v);
    }
}

void RecordForm::clearInputs(bool keepMarked)
{
    const QScopedValueRollback loading(m_loading, true);
    m_loaded.clear();
    for (const FieldDef &f : std::as_const(m_fields)) {
        // Inputs flagged KeepOnNew keep their contents when keepMarked is set, but m_loaded is
        // still emptied, so loadedValue is null for every column.
        if (keepMarked && (f.flags & KeepOnNew))
            continue;
        fieldInput(f.column)->clear();
    }
}

void RecordForm::setEditing(bool editing)
{
    for (const FieldDef &f : std::as_const(m_fields)) {
        // AlwaysReadOnly inputs are never touched here, so leaving edit mode cannot unlock them.
        // ReadOnlyOnEdit inputs become read-only in edit mode and editable otherwise.
        if (f.flags & AlwaysReadOnly)
            continue;
        if (f.flags & ReadOnlyOnEdit)
            fieldInput(f.column)->setReadOnly(editing);
    }
}

void RecordForm::setReadOnly(const QString &column, bool readOnly)
{
    if (FieldInput *f = fieldInput(column))
        f->setReadOnly(readOnly);
}

QString RecordForm::firstUnreadable() const
{
    for (const FieldDef &f : m_fields) {
        // A non-empty problem() marks an input as unreadable. NotSaved fields are skipped, so
        // their problems never block a save.
        if (!(f.flags & NotSaved) && !fieldInput(f.column)->problem().isEmpty())
            return f.column;
    }
    return QString();
}

bool RecordForm::checkReadable()
{
    const QString column = firstUnreadable();
    if (column.isEmpty())
        return true;
    FieldInput *unreadable = fieldInput(column);
    QString caption = unreadable->field().caption;
    // The caption loses its spaces and any trailing full-width or ASCII colons, and one full-width
    // colon joins it to the problem; for example, "Price :" becomes "Price" followed by that colon
    // and the problem text.
    caption.remove(QLatin1Char(' '));
    while (caption.endsWith(QStringLiteral("：")) || caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    const QString problem = unreadable->problem();
    ShowMess(caption.isEmpty() ? problem : caption + QStringLiteral("：") + problem, MessError);
    QWidget *w = unreadable->widget();
    w->setFocus(Qt::OtherFocusReason);
    // Selecting the whole text lets the user type over the unreadable value at once.
    if (auto *line = qobject_cast<QLineEdit *>(w))
        line->selectAll();
    return false;
}

QList<QPair<QString, QVariant>> RecordForm::savedValues() const
{
    QList<QPair<QString, QVariant>> out;
    // Uses the same NotSaved rule as firstUnreadable, so every column checked there is one written
    // here.
    for (const FieldDef &f : m_fields)
        if (!(f.flags & NotSaved))
            out.append({f.column, value(f.column)});
    return out;
}

void RecordForm::addBeside(const QString &column, QWidget *widget)
{
    QWidget *in = input(column);
    if (!in)
        return;
    // The added widget takes no focus, so the tab chain passes straight over it.
    widget->setFocusPolicy(Qt::NoFocus);
    placeBeside(m_grid, in, widget);
    // Moved into the cell's container, the input keeps its place in the tab order.
    QWidget *before = nullptr;
    QWidget *after = nullptr;
    bool passed = false;
    for (const FieldDef &f : std::as_const(m_fields)) {
        QWidget *w = input(f.column);
        if (w == in) {
            passed = true;
        } else if (w->focusPolicy() & Qt::TabFocus) {
            if (!passed)
                before = w;
            else if (!after)
                after = w;
        }
    }
    if (before)
        setTabOrder(before, in);
    if (after)
        setTabOrder(in, after);
}

QWidget *RecordForm::firstInput() const
{
    // The first field's input, even if it is read-only or takes no focus; null for a form with no
    // fields.
    return m_fields.isEmpty() ? nullptr : input(m_fields.first().column);
}

QWidget *RecordForm::firstInputAfterCode() const
{
    // With no code field the search starts at once and returns the first field that is not
    // AlwaysReadOnly. Otherwise every field up to and including the code is skipped. If nothing
    // qualifies, it falls back to firstInput.
    bool afterCode = codeColumn().isEmpty();
    for (const FieldDef &f : m_fields) {
        if (afterCode && !(f.flags & (AlwaysReadOnly | CodeField)))
            return input(f.column);
        if (f.flags & CodeField)
            afterCode = true;
    }
    return firstInput();
}
