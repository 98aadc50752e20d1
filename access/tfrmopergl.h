#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

// The operator list "操作员权限管理": the operators with the remark and the
// areas of the current one. Everyone who may open it adds operators; only
// the super user changes or deletes them, and "admin" itself never here.
class TfrmOperGl : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOperGl(QWidget *parent = nullptr);

    // Re-reads the list and makes the named operator current (if listed).
    void refresh(const QString &locate = QString());
    QString currentName() const;

    void addOperators();     // "新增"
    void editOperator();     // "修改"
    void deleteOperator();   // "删除"

    // The operator dialog, for the pictures of the windows.
    Q_INVOKABLE QList<QWidget *> snapshotCompanions();

private:
    void showCurrent();
    int currentId() const;

    QTableWidget *m_grid;
    QPlainTextEdit *m_remark;
    QRadioButton *m_allAreas;
    QRadioButton *m_someAreas;
    QLineEdit *m_areaList;
    QPushButton *m_edit;
    QPushButton *m_delete;
    QCheckBox *m_showDisabled;
};
