#pragma once

#include "app/recordmanager/recordlistwindow.h"

// "公摊费用项目设置": the shared meters, each with the households that share
// it in the list below. The edit window changes a meter together with its
// households; deleting a meter deletes its household list with it.
class TfrmGTFYinfoGL : public RecordListWindow {
    Q_OBJECT
public:
    explicit TfrmGTFYinfoGL(QWidget *parent = nullptr);

    static ListWindowDef definition();

    // The program's pictures: the edit window and the household chooser.
    Q_INVOKABLE QList<QWidget *> snapshotCompanions();

protected:
    void openWindow() override;

private:
    void removeMeter();
};
