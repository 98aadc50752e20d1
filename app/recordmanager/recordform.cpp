#include "app/recordmanager/recordform.h"

#include "app/rules/messages.h"
#include "app/recordmanager/captiongrid.h"
#include "app/recordmanager/fieldwidgetfactory.h"
#include "app/recordmanager/inputs/fieldinput.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

RecordForm::RecordForm(const EditWindowDef &definition, QWidget *parent)
    : QWidget(parent), m_fields(definition.fields)
{
    setObjectName(QStringLiteral("pnlInputs"));
    const int perRow = qMax(1, definition.formColumns);
    auto *grid = new CaptionGrid(this, perRow);
    int row = 0;
    int pair = 0;
    QWidget *previous = nullptr;
    for (const FieldDef &f : std::as_const(m_fields)) {
        FieldInput *made = FieldWidgetFactory::create(f, definition.table, this);
        m_inputs.insert(f.column.toLower(), made);
        QWidget *input = made->widget();
        const bool wide = f.editor == Editor::Memo;
        if (wide && pair > 0) {
            ++row;
            pair = 0;
        }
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
        if (previous && (input->focusPolicy() & Qt::TabFocus))
            setTabOrder(previous, input);
        if (input->focusPolicy() & Qt::TabFocus)
            previous = input;
    }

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
    auto *outer = new QHBoxLayout(this);
    outer->addLayout(grid, 3);
    outer->addLayout(hints, 2);
}

const FieldDef *RecordForm::field(const QString &column) const
{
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
    return m_inputs.value(column.toLower());
}

QString RecordForm::codeColumn() const
{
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
    m_loaded.clear();
    for (const FieldDef &f : std::as_const(m_fields)) {
        const QVariant v = valueOf(f.column);
        m_loaded.insert(f.column.toLower(), v);
        fieldInput(f.column)->setValue(v);
    }
}

void RecordForm::clearInputs(bool keepMarked)
{
    m_loaded.clear();
    for (const FieldDef &f : std::as_const(m_fields)) {
        if (keepMarked && (f.flags & KeepOnNew))
            continue;
        fieldInput(f.column)->clear();
    }
}

void RecordForm::setEditing(bool editing)
{
    for (const FieldDef &f : std::as_const(m_fields)) {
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
    caption.remove(QLatin1Char(' '));
    while (caption.endsWith(QStringLiteral("：")) || caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    const QString problem = unreadable->problem();
    ShowMess(caption.isEmpty() ? problem : caption + QStringLiteral("：") + problem, MessError);
    QWidget *w = unreadable->widget();
    w->setFocus(Qt::OtherFocusReason);
    if (auto *line = qobject_cast<QLineEdit *>(w))
        line->selectAll();
    return false;
}

QList<QPair<QString, QVariant>> RecordForm::savedValues() const
{
    QList<QPair<QString, QVariant>> out;
    for (const FieldDef &f : m_fields)
        if (!(f.flags & NotSaved))
            out.append({f.column, value(f.column)});
    return out;
}

QWidget *RecordForm::firstInput() const
{
    return m_fields.isEmpty() ? nullptr : input(m_fields.first().column);
}

QWidget *RecordForm::firstInputAfterCode() const
{
    bool afterCode = codeColumn().isEmpty();
    for (const FieldDef &f : m_fields) {
        if (afterCode && !(f.flags & (AlwaysReadOnly | CodeField)))
            return input(f.column);
        if (f.flags & CodeField)
            afterCode = true;
    }
    return firstInput();
}
