#include "app/recordmanager/inputs/numberinput.h"

#include "app/datamodule.h"
#include "app/recordmanager/numberedit.h"

#include <cmath>

NumberInput::NumberInput(const FieldDef &field, double largest, QWidget *parent)
    : FieldInput(field, new NumberEdit(parent)), m_edit(static_cast<NumberEdit *>(widget()))
{
    m_edit->setLargest(largest);
    const TdmData &dm = dmData();
    switch (field.editor) {
    case Editor::Integer:
        m_edit->setIntegerOnly(true);
        break;
    case Editor::Amount:
        m_edit->setDisplayFormat(dm.AmountFormat());
        break;
    case Editor::Price:
        m_edit->setDisplayFormat(dm.PriceFormat());
        break;
    case Editor::Money:
        m_edit->setDisplayFormat(dm.TotalFormat());
        break;
    default:
        break;
    }
}

QVariant NumberInput::value() const
{
    // A number never given stays so while nothing is typed into it.
    if (m_loadedBlank && m_edit->text().trimmed().isEmpty())
        return QVariant();
    const double v = m_edit->value();
    // A whole number binds as one; a stored fraction in a whole-number input
    // goes back as it came, never rounded.
    if (field().editor == Editor::Integer && v == std::trunc(v) && std::fabs(v) < 9e15)
        return qint64(v);
    return v;
}

void NumberInput::setValue(const QVariant &value)
{
    m_loadedBlank = value.isNull();
    if (m_loadedBlank)
        m_edit->setBlank();
    else
        m_edit->setValue(value.toDouble());
}

void NumberInput::clear()
{
    m_loadedBlank = false;
    m_edit->setValue(0.0);
}

QString NumberInput::problem() const
{
    // A value worked out from others (a total) may run out of range.
    if (m_edit->problem().isEmpty() && !std::isfinite(m_edit->value()))
        return QStringLiteral("数值超出范围，请修改！");
    return m_edit->problem();
}

void NumberInput::applyReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
}
