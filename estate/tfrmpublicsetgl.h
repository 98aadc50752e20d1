#pragma once

#include "app/recordmanager/recordlistwindow.h"

// The public facility list "小区公共设施管理": out-of-use facilities are hidden
// unless "包含已停用" is ticked, and drawn in red when shown; its description
// alone (RegisterWindowDefs::facilities()).
class TfrmPublicSetGL : public RecordListWindow {
    Q_OBJECT
public:
    explicit TfrmPublicSetGL(QWidget *parent = nullptr);
};
