#pragma once

#include <QDialog>

class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class TickDateEdit;

// "公司信息": the data of the company that uses the system, kept for
// reference in the row of sysInfo.
class TFrmUserInfo : public QDialog {
    Q_OBJECT
public:
    explicit TFrmUserInfo(QWidget *parent = nullptr);

    void load();     // at opening and "修改"
    void clear();    // "重填"
    bool save();     // "保存"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *line(const QString &name);

    QLineEdit *m_name, *m_address, *m_phone, *m_fax, *m_homePage, *m_linker, *m_email, *m_enroler;
    TickDateEdit *m_buildDate;
    QDoubleSpinBox *m_enrolPrice;
    QDoubleSpinBox *m_empNumber;
    QPlainTextEdit *m_description;
};
