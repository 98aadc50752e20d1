#pragma once

#include "app/recordmanager/recordeditwindow.h"

// The part edit window "配件资料": a new part with its opening stock, or a
// change of a part's code, names and prices, which leaves its stock alone
// (the stock input is read-only then).
class TfrmPJdepotEdit : public RecordEditWindow {
    Q_OBJECT
public:
    TfrmPJdepotEdit(const EditWindowDef &definition, RecordListWindow *list);

protected:
    void fieldsLoaded(bool fromRecord) override;
    std::optional<QVariant> writeRecord(const QVariant &id) override;
};
