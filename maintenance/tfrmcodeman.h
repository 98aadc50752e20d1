#pragma once

#include "app/rules/pendingbatch.h"

#include <QDialog>

class PendingBatchModel;
class QAbstractProxyModel;
class QAction;
class QTabWidget;
class QTableView;

// "选项设置": the code lists of t_code, one tab per list. New and changed
// entries wait in a pending batch until "保存" writes them in one
// transaction or "取消" drops them; a deletion is written at once.
class TFrmCodeMan : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCodeMan(QWidget *parent = nullptr);

    // The window's own show operation: created, shown modally, destroyed.
    static void ShowCodeMan(QWidget *owner);

    bool isEditing() const { return m_editing; }
    QString typeKey() const;
    int rowCount() const;
    QTableView *grid() const { return m_grid; }

    void showType();        // the active tab's list
    void addEntry();        // "新增"
    void editEntries();     // "修改"
    bool saveEntries();     // "保存"
    void cancelEntries();   // "取消"
    void deleteEntry();     // "删除"
    void printList();       // "打印"

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void setEditing(bool editing);
    void moveToNextCell();
    QAction *addButton(const QString &name, const QString &text);

    QTabWidget *m_tabs;
    QTableView *m_grid;
    PendingBatch m_batch;
    PendingBatchModel *m_model;
    QAbstractProxyModel *m_proxy;
    QList<QAction *> m_browseActions;
    QAction *m_save = nullptr;
    QAction *m_cancel = nullptr;
    QString m_gridCaption;
    bool m_editing = false;
};
