#pragma once

#include "app/recordmanager/inputs/fieldinput.h"

class QPlainTextEdit;

// Several lines, saved as typed; Enter stays inside and Tab leaves.
class MemoInput : public FieldInput {
public:
    MemoInput(const FieldDef &field, QWidget *parent);

    QVariant value() const override;
    void setValue(const QVariant &value) override;
    void clear() override;

protected:
    void applyReadOnly(bool readOnly) override;

private:
    QPlainTextEdit *m_memo;
};
