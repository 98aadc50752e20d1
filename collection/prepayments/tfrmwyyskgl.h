#pragma once

#include "app/recordmanager/recordlistwindow.h"

// The prepayment list "预收款管理" over T_YSKrec. New and changed movements go
// through TfrmWYyskEdit, deletes through the prepayment rules, so that no
// write takes a household's balance below zero.
class TfrmWYyskGL : public RecordListWindow {
    Q_OBJECT
public:
    explicit TfrmWYyskGL(QWidget *parent = nullptr);

    // The program's pictures: the edit window for a new movement.
    Q_INVOKABLE QList<QWidget *> snapshotCompanions();

    void newMovement();
    void changeMovement();
    void deleteMovement();

private:
    void runEditWindow(int mode);
};
