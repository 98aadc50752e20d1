/*
 * Maps a tick box to an integer column: stored values tick it, saves write 1 or 0.
 */
#include "app/recordmanager/inputs/checkinput.h"

#include <QCheckBox>

CheckInput::CheckInput(const FieldDef &field, QWidget *parent)
    : FieldInput(field, new QCheckBox(field.caption, parent)), m_check(static_cast<QCheckBox *>(widget()))
{
}

QVariant CheckInput::value() const
{
    // A stored 2 ticks the box and is saved back as 1; only 0 reads as unticked.
    return m_check->isChecked() ? 1 : 0;
}

void CheckInput::setValue(const QVariant &value)
{
    m_check->setChecked(value.toInt() != 0);
}

void CheckInput::clear()
{
    m_check->setChecked(false);
}
