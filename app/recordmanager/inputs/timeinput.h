#pragma once

#include "app/recordmanager/inputs/datetimeinput.h"

class QTimeEdit;
template <typename Base>
class BlankableEdit;

// A time of day, HH:mm:ss; saved as "HH:mm:ss" text, which a time column
// and a text column both take.
class TimeInput : public DateTimeInput {
public:
    TimeInput(const FieldDef &field, QWidget *parent);

    // The time of a stored time, date-time or text; invalid for NULL or junk.
    static QTime timeOf(const QVariant &stored);

protected:
    QDateTime read(const QVariant &stored) const override;
    QVariant written(const QDateTime &shown) const override;
    QDateTime fresh() const override;

private:
    TimeInput(const FieldDef &field, BlankableEdit<QTimeEdit> *edit);
};
