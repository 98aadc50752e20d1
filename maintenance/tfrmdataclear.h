#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;

// "数据清理": empties the ticked groups of tables in one transaction, after
// one question for all of them.
class TFrmDataClear : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDataClear(QWidget *parent = nullptr);

    void tickAll(bool ticked);
    // "确定"; true when the clearing was written.
    bool clearTicked();

private:
    QList<QCheckBox *> m_boxes;
};
