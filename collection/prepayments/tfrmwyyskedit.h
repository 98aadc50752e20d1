#pragma once

#include "collection/rules/prepaymentaccounts.h"

#include <QDialog>

class EditWindowFrame;
class NumberEdit;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;
class TfrmWYyskGL;

// The edit window of a prepayment movement, "用户预收款管理记录": the
// household (found by its room number with Enter, or chosen in the house
// picker), date, voucher, summary, amount without sign and its direction
// "收款" / "支取". Saves through the prepayment rules, which refuse what
// would overdraw an account.
class TfrmWYyskEdit : public QDialog {
    Q_OBJECT
public:
    enum Mode { NewMode = 0, EditMode = 1 };

    explicit TfrmWYyskEdit(TfrmWYyskGL *list);

    int OpenInMode(int mode);
    void ApplyMode(int mode);
    // With true shows the list's current movement, its amount unsigned;
    // with false empty inputs, today's dates, the operator as handler, "收款".
    void LoadFields(bool fromRecord);
    // "确定": true when the movement was stored.
    bool save();
    // Enter in "房间编号：": the house of the number, or the picker when
    // no house or several houses have it. True when the picker opened.
    bool lookUpRoom();
    // The button beside the room number.
    void chooseHousehold();

    int mode() const { return m_mode; }
    int household() const { return m_household; }

private:
    void showHouse(int id, const QString &room, const QString &area, const QString &building, const QString &owner);
    collection::PrepaymentMovement collect() const;

    TfrmWYyskGL *m_list;
    int m_mode = NewMode;
    int m_household = -1;
    QLineEdit *m_room;
    QToolButton *m_find;
    QLineEdit *m_area;
    QLineEdit *m_building;
    QLineEdit *m_owner;
    QDateEdit *m_date;
    QLineEdit *m_voucher;
    QPlainTextEdit *m_memo;
    NumberEdit *m_amount;
    QDateEdit *m_editDate;
    QComboBox *m_employee;
    QRadioButton *m_deposit;
    QRadioButton *m_withdrawal;
    EditWindowFrame *m_frame;
};
