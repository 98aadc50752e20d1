#pragma once

#include "app/recordmanager/recordlistwindow.h"

class QComboBox;
class QLineEdit;

// The parts store "库存配件管理": the parts of the operator's areas with their
// prices and stock, searched by code, name or place of origin and by type.
// Its own button bar adds, changes and deletes parts (F2, F3, F4) and
// receives or returns goods (F5).
class TfrmPJdepotGL : public RecordListWindow {
    Q_OBJECT
public:
    explicit TfrmPJdepotGL(QWidget *parent = nullptr);
    ~TfrmPJdepotGL() override;

    void addPart();
    void changePart();
    void receiveOrReturn();

    // The program's pictures: the part edit window and the receive/return dialog.
    Q_INVOKABLE QList<QWidget *> snapshotCompanions();

protected:
    BoundStatement listStatement() const override;
    bool handleKey(QKeyEvent *event) override;

private:
    void addMenuItems();
    void renameButton(const char *from, const char *to, const char *caption);

    QLineEdit *m_text;
    QComboBox *m_type;
};
