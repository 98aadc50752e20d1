#pragma once

#include "access/rules/operatorrules.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QWidget;

// The operator dialog "操作员": name, password with its repetition, remark,
// the disabled flag, the areas the operator may see and the ticked
// permissions. Mode 0 adds operators one after another; mode 1 changes one.
class TFrmLimitGl : public QDialog {
    Q_OBJECT
public:
    TFrmLimitGl(int mode, int operatorId = 0, QWidget *parent = nullptr);

    int mode() const { return m_mode; }
    // "保存"; true when the operator was written.
    bool save();
    // The area list button: the area chooser with the typed list preselected.
    void chooseAreas();

signals:
    // An operator was written (the list locates it).
    void saved(const QString &name);

private:
    void fill(const OperatorRecord &record);
    void clearInputs();
    void showAreaPanel();
    OperatorRecord typed() const;

    int m_mode;
    int m_id;
    QComboBox *m_name;
    QLineEdit *m_password;
    QLineEdit *m_repetition;
    QPlainTextEdit *m_remark;
    QListWidget *m_limits;
    QRadioButton *m_allAreas;
    QRadioButton *m_someAreas;
    QWidget *m_areaPanel;
    QLineEdit *m_areaList;
    QCheckBox *m_disabled;
};
