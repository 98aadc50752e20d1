#pragma once

#include "app/recordmanager/inputs/fieldinput.h"

#include <QDateTime>

class BlankPicker;
class QDateTimeEdit;

// What date, time and month inputs share. A stored value comes back exactly
// as it was stored while the picker shows it unchanged; one the picker cannot
// show (NULL, an unreadable text) is shown as its text and written back
// unchanged until the user sets a value. A new record starts at the present
// day, time or month.
class DateTimeInput : public FieldInput {
public:
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    void clear() override;

    // True while the input stands for a stored value it cannot show.
    bool keepsStored() const;

protected:
    DateTimeInput(const FieldDef &field, QDateTimeEdit *edit, BlankPicker *blank);

    QDateTimeEdit *picker() const { return m_edit; }

    // The stored value as the picker holds it; invalid when it cannot be read.
    virtual QDateTime read(const QVariant &stored) const = 0;
    // What a save writes for what the picker shows.
    virtual QVariant written(const QDateTime &shown) const = 0;
    // Where a new record starts.
    virtual QDateTime fresh() const = 0;

private:
    QDateTimeEdit *m_edit;
    BlankPicker *m_blank;
    QVariant m_stored;
    QDateTime m_loaded;   // what the picker showed for m_stored; invalid after clear() or while blank
};
