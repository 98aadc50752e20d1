#pragma once

#include "app/recordmanager/inputs/datetimeinput.h"

class QDateEdit;
template <typename Base>
class BlankableEdit;

// A calendar day, yyyy-MM-dd, with a calendar to choose from; saved as a date.
class DateInput : public DateTimeInput {
public:
    DateInput(const FieldDef &field, QWidget *parent);

    // The day of a stored date or of its yyyy-MM-dd text; invalid for NULL or junk.
    static QDate dayOf(const QVariant &stored);

protected:
    QDateTime read(const QVariant &stored) const override;
    QVariant written(const QDateTime &shown) const override;
    QDateTime fresh() const override;

private:
    DateInput(const FieldDef &field, BlankableEdit<QDateEdit> *edit);
};
