#pragma once

#include <QDialog>

class NumberEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class TfrmPJdepotGL;

// The dialog "配件进 (退) 货": goods of the store's current part received
// into stock or returned to the supplier, with a remark. The stock changes
// by the quantity (never below zero) and the journal records it, together.
class TDLGpjDepotJTH : public QDialog {
    Q_OBJECT
public:
    explicit TDLGpjDepotJTH(TfrmPJdepotGL *list);

    // "确定": true when the goods were received or returned.
    bool save();

private:
    void showChoice();

    TfrmPJdepotGL *m_list;
    int m_part = 0;
    QRadioButton *m_receive;
    QRadioButton *m_return;
    QLabel *m_quantityCaption;
    NumberEdit *m_quantity;
    QPlainTextEdit *m_memo;
};
