#pragma once

#include "app/recordmanager/inputs/fieldinput.h"

class TickDateEdit;

// A date with a tick box in front (TickDateEdit): ticked, the day is saved;
// unticked, the empty-date marker 1900-08-14 (or, for an OpenEnd field, the
// open-end marker 3000-08-14). A stored marker shows unticked with today's
// date; a new record starts unticked on today.
class TickDateInput : public FieldInput {
public:
    TickDateInput(const FieldDef &field, QWidget *parent);

    QVariant value() const override;
    void setValue(const QVariant &value) override;
    void clear() override;

    TickDateEdit *edit() const { return m_edit; }

private:
    bool openEnd() const;

    TickDateEdit *m_edit;
};
