#pragma once

#include "app/recordmanager/inputs/fieldinput.h"

class QComboBox;

// A drop-down that fills itself each time it receives the focus, from a
// t_code category (CodeList), a statement (Lookup) or the residential areas
// the operator may see (Area), so that it always offers the current list.
// The user may also type a value that is not in it; the text is trimmed on
// save; longer than the column's width, it is refused on save.
class ComboInput : public FieldInput {
public:
    ComboInput(const FieldDef &field, int limit, QWidget *parent);

    QVariant value() const override;
    void setValue(const QVariant &value) override;
    void clear() override;
    QString problem() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Refills the list; the text typed so far stays.
    void fill();

    QComboBox *m_combo;
    int m_limit;
    QString m_shown;   // the text last shown by setValue()
};
