#pragma once

#include "app/recordmanager/inputs/fieldinput.h"

class QLineEdit;

// One line of text, trimmed on save, typing held to its column's width.
class LineInput : public FieldInput {
public:
    LineInput(const FieldDef &field, int limit, QWidget *parent);

    QVariant value() const override;
    void setValue(const QVariant &value) override;
    void clear() override;

protected:
    void applyReadOnly(bool readOnly) override;

private:
    QLineEdit *m_edit;
    int m_limit;
};
