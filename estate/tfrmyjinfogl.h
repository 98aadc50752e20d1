#pragma once

#include "app/recordmanager/recordlistwindow.h"

// The suggestions list "建议意见管理", with a value list grouping the
// suggestions by content kind, handling status, owner or employee: its
// description alone (RegisterWindowDefs::suggestions()).
class TfrmYJinfoGL : public RecordListWindow {
    Q_OBJECT
public:
    explicit TfrmYJinfoGL(QWidget *parent = nullptr);
};
