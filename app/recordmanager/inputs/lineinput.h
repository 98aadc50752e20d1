#pragma once

#include "app/recordmanager/inputs/fieldinput.h"

class QLineEdit;

// One line of text, trimmed on save; longer than its column's width, it is
// refused on save.
class LineInput : public FieldInput {
public:
    LineInput(const FieldDef &field, int limit, QWidget *parent);

    QVariant value() const override;
    void setValue(const QVariant &value) override;
    void clear() override;
    QString problem() const override;

protected:
    void applyReadOnly(bool readOnly) override;

private:
    QLineEdit *m_edit;
    int m_limit;
    QString m_shown;   // the text last shown by setValue()
};
