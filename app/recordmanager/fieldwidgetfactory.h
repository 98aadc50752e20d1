#pragma once

#include "app/recordmanager/windowdefs.h"

class FieldInput;
class QWidget;

// Makes the input of a field by its editor kind, so that edit forms are built
// from field descriptions alone. Text inputs take their length from the
// width the table's description declares for the column (FieldDef.maxLength
// overrides it); a month input writes a date into a date column and "yyyy-MM"
// text otherwise.
class FieldWidgetFactory {
public:
    // The input of a field of table, its widget a child of parent.
    static FieldInput *create(const FieldDef &field, const QString &table, QWidget *parent);

    // Makes an input read-only or typeable again, by its widget.
    static void setReadOnly(QWidget *input, const FieldDef &field, bool readOnly);
};
