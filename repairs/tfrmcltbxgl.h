#pragma once

#include "app/recordmanager/recordlistwindow.h"

// The repair list "用户报修管理": the repairs with the parts of the current
// one below, a value list of staff, satisfaction or owners on the left, and
// the edit window with its parts list. Deleting a repair gives its parts
// back to stock.
class TfrmCltBXGL : public RecordListWindow {
    Q_OBJECT
public:
    explicit TfrmCltBXGL(QWidget *parent = nullptr);
    ~TfrmCltBXGL() override;

    void deleteRepair();

    // The program's pictures: the edit window and the parts picker.
    Q_INVOKABLE QList<QWidget *> snapshotCompanions();
};
