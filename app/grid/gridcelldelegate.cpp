/*
 * Draws and edits the cells of a GridView: it blanks the placeholder dates of chosen fields, tints
 * chosen columns, paints flagged rows red, draws a "…" button in fields given an action, and picks
 * each cell's editor. Fields are matched by the grid column's field name in lower case, so every
 * registration lowers the names it is given. Editing runs createEditor, then setEditorData, which
 * records the text shown for the stored value, then setModelData, which writes back only when that
 * text changed and the input reports no problem. Meanwhile eventFilter holds Tab and Enter while
 * an input has a problem.
 */
#include "app/grid/gridcelldelegate.h"

#include "app/grid/gridmodel.h"
#include "app/grid/gridview.h"
#include "app/recordmanager/fieldwidgetfactory.h"
#include "app/recordmanager/inputs/fieldinput.h"
#include "app/recordmanager/numberedit.h"
#include "estate/rules/emptydate.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QToolTip>

#include <algorithm>

namespace {

// The text an input showed for the stored value, kept on the input.
const char *const kLoadedText = "loadedText";

// Only line and spin-box editors give their text here; any other editor gives an empty string.
QString shownText(const QWidget *editor)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(editor))
        return line->text();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(editor))
        return spin->text();
    return QString();
}

QComboBox *pickList(const QStringList &values, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("cbbPickList"));
    combo->setEditable(true);
    // The blank first item lets the user pick no value at all.
    combo->addItem(QString());
    combo->addItems(values);
    return combo;
}

bool endsTyping(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    // Tab, Shift+Tab (Backtab) and both Enter keys are the keys that would leave the cell.
    return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Enter || key == Qt::Key_Return;
}

}  // namespace

GridCellDelegate::GridCellDelegate(GridView *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void GridCellDelegate::blankEmptyDates(const QStringList &fields)
{
    for (const QString &f : fields)
        m_dateFields.insert(f.toLower());
}

void GridCellDelegate::setCellButton(const QString &field, const std::function<void(const QModelIndex &)> &action)
{
    m_buttons.insert(field.toLower(), action);
    m_grid->viewport()->update();
}

QRect GridCellDelegate::buttonRect(const QRect &cell)
{
    // The button is as wide as the cell is high, but at most 22 pixels, flush with the right edge:
    // a 30-pixel-high cell gets a 22 by 30 rect, an 18-pixel one an 18 by 18 square.
    const int side = std::min(cell.height(), 22);
    return QRect(cell.right() - side + 1, cell.top(), side, cell.height());
}

void GridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    // The isEmpty test spares the fieldOf lookup on grids without buttons.
    if (m_buttons.isEmpty() || !m_buttons.contains(fieldOf(index)))
        return;
    QStyleOptionButton button;
    button.rect = buttonRect(option.rect);
    button.text = QStringLiteral("…");
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
}

bool GridCellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    const auto action = m_buttons.isEmpty() ? m_buttons.cend() : m_buttons.constFind(fieldOf(index));
    // Only a release inside the button rect runs the action; a press, or a click elsewhere in the
    // cell, goes to the default handling.
    if (action != m_buttons.cend() && event->type() == QEvent::MouseButtonRelease
        && buttonRect(option.rect).contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
        (*action)(index);
        // Returning true marks the release as handled, so the default handling does not see it.
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void GridCellDelegate::tintFields(const QStringList &fields)
{
    // Replaces the earlier set instead of adding to it, unlike blankEmptyDates, setCellButton and
    // setPickList.
    m_tinted.clear();
    for (const QString &f : fields)
        m_tinted.insert(f.toLower());
    m_grid->viewport()->update();
}

void GridCellDelegate::setPickList(const QString &field, const QStringList &values)
{
    // In createEditor a pick list wins over every other editor for its field.
    m_pickLists.insert(field.toLower(), values);
}

QWidget *GridCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const auto pick = m_pickLists.constFind(fieldOf(index));
    if (pick != m_pickLists.cend())
        return pickList(*pick, parent);
    const CellInput cell = inputOf(index);
    // A text of a known table's column takes the forms' line input, which
    // refuses a text wider than the column.
    if (cell.editor == Editor::Line && tableOf(index).isEmpty())
        return QStyledItemDelegate::createEditor(parent, option, index);
    FieldDef field;
    field.column = m_grid->gridModel()->columns().at(index.column()).fieldName;
    field.widgetName = cell.editor == Editor::Date ? QStringLiteral("dtpCell") : QStringLiteral("edtCell");
    field.editor = cell.editor;
    QWidget *input = FieldWidgetFactory::create(field, tableOf(index), parent)->widget();
    // Only number inputs take the cell's decimal limit; -1 allows any number of decimals.
    if (auto *number = qobject_cast<NumberEdit *>(input))
        number->setDecimals(cell.decimals);
    return input;
}

void GridCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        combo->setCurrentText(index.data(Qt::EditRole).toString());
    } else if (FieldInput *input = FieldInput::of(editor)) {
        input->setValue(index.data(Qt::EditRole));
        // The text shown right after loading, before any typing, for setModelData to compare
        // against.
        editor->setProperty(kLoadedText, shownText(editor));
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void GridCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        model->setData(index, combo->currentText(), Qt::EditRole);
    } else if (const FieldInput *input = FieldInput::of(editor)) {
        // Passed through, the stored value stays as it is, every decimal of it.
        if (shownText(editor) == editor->property(kLoadedText).toString())
            return;
        // An input with a problem leaves the stored value unchanged.
        if (input->problem().isEmpty())
            model->setData(index, input->value(), Qt::EditRole);
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}

bool GridCellDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (endsTyping(event)) {
        auto *editor = qobject_cast<QWidget *>(object);
        if (const FieldInput *input = FieldInput::of(editor); input && !input->problem().isEmpty()) {
            QToolTip::showText(editor->mapToGlobal(QPoint(0, editor->height())), input->problem(), editor);
            // Consuming the key keeps the editor open on the bad value, with the problem shown
            // just below it.
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

CellInput GridCellDelegate::inputOf(const QModelIndex &index) const
{
    const GridColumns &columns = m_grid->gridModel()->columns();
    // A column outside the model's columns gets the default Line input.
    if (index.column() < 0 || index.column() >= columns.size())
        return {};
    const GridColumn &column = columns.at(index.column());
    return CellInput::of(tableOf(index), column.fieldName, column.displayFormat, index.data(GridModel::RawValueRole));
}

QString GridCellDelegate::tableOf(const QModelIndex &index) const
{
    // Empty when the model gives no table for the column, which sends the cell to the value-based
    // choice in CellInput.
    return index.model()->headerData(index.column(), Qt::Horizontal, GridModel::TableRole).toString();
}

QColor GridCellDelegate::tint()
{
    return QColor(0x00, 0xff, 0xff);
}

QStyleOptionViewItem GridCellDelegate::styled(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    // The option with the blanking, tint and red of initStyleOption applied, for callers that need
    // the cell's look.
    initStyleOption(&option, index);
    return option;
}

QString GridCellDelegate::fieldOf(const QModelIndex &index) const
{
    const GridColumns &columns = m_grid->gridModel()->columns();
    return index.column() >= 0 && index.column() < columns.size() ? columns.at(index.column()).fieldName.toLower()
                                                                  : QString();
}

bool GridCellDelegate::rowFlagged(int row) const
{
    // Without a flag field no row is flagged; otherwise a row is flagged when its flag value
    // converts to a nonzero integer.
    return !m_flagField.isEmpty() && m_grid->value(row, m_flagField).toInt() != 0;
}

void GridCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant raw = index.data(GridModel::RawValueRole);
    // Blanks only the chosen date fields, and only non-null values that EmptyDate reports as none
    // or as an open end.
    if (m_dateFields.contains(fieldOf(index)) && !raw.isNull()
        && (estate::EmptyDate::isNone(raw) || estate::EmptyDate::isOpenEnd(raw)))
        option->text.clear();
    if (m_tinted.contains(fieldOf(index)))
        option->backgroundBrush = tint();
    // A flagged row's background replaces the tint, and its text is red whether or not the row is
    // selected.
    if (rowFlagged(index.row())) {
        option->palette.setColor(QPalette::Text, Qt::red);
        option->palette.setColor(QPalette::HighlightedText, Qt::red);
        option->backgroundBrush = QApplication::palette().button();
    }
}
