#pragma once

#include "app/recordmanager/inputs/datetimeinput.h"

class QDateEdit;
template <typename Base>
class BlankableEdit;

// A calendar month, yyyy-MM, chosen with the arrow keys. Saved as "yyyy-MM"
// text, or as the first day of the month into a date column.
class MonthInput : public DateTimeInput {
public:
    MonthInput(const FieldDef &field, bool storesDate, QWidget *parent);

    // The first day of the month of a stored date or of its yyyy-MM or
    // yyyy-MM-dd text; invalid for NULL or junk.
    static QDate monthOf(const QVariant &stored);

protected:
    QDateTime read(const QVariant &stored) const override;
    QVariant written(const QDateTime &shown) const override;
    QDateTime fresh() const override;

private:
    MonthInput(const FieldDef &field, bool storesDate, BlankableEdit<QDateEdit> *edit);

    bool m_storesDate;
};
