#pragma once

#include "app/recordmanager/inputs/fieldinput.h"

class NumberEdit;

// A number: whole numbers (Integer), plain numbers (Number), quantities and
// areas (Amount, AmountFormat), unit prices (Price, PriceFormat) and money
// totals (Money, TotalFormat). The value is saved exactly as held; the
// display format limits only the decimals shown. A NULL shows empty, not 0,
// and stays NULL unless a number is typed.
class NumberInput : public FieldInput {
public:
    // largest: the largest value its column takes.
    NumberInput(const FieldDef &field, double largest, QWidget *parent);

    NumberEdit *edit() const { return m_edit; }

    QVariant value() const override;
    void setValue(const QVariant &value) override;
    void clear() override;
    QString problem() const override;

protected:
    void applyReadOnly(bool readOnly) override;

private:
    NumberEdit *m_edit;
    bool m_loadedBlank = false;   // given NULL: shown empty and given back as NULL
};
