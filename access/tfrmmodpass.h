#pragma once

#include <QDialog>

class QLineEdit;

// "更改当前用户密码": the operator of the run changes his own password. The
// confirm button closes the dialog whatever the outcome.
class TfrmModPass : public QDialog {
    Q_OBJECT
public:
    explicit TfrmModPass(QWidget *parent = nullptr);

    // "确定(&O)".
    void confirm();

private:
    QLineEdit *m_old;
    QLineEdit *m_new;
    QLineEdit *m_repeat;
};
