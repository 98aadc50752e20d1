/*
 * Declares the tick-box input, whose widget is a QCheckBox captioned with the field's caption.
 */
#pragma once

#include "app/recordmanager/inputs/fieldinput.h"

class QCheckBox;

// A tick box stored as 0/1.
class CheckInput : public FieldInput {
public:
    CheckInput(const FieldDef &field, QWidget *parent);

    QVariant value() const override;
    void setValue(const QVariant &value) override;
    void clear() override;

private:
    // The widget made in the constructor, owned by its parent.
    QCheckBox *m_check;
};
