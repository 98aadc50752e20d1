#pragma once

#include "app/recordmanager/statisticswindow.h"

#include <memory>

class ReportTable;

// The notice query "缴费通知单查询统计": fee records, paid or not. Its list
// prints the records as they are; its notice form prints one notice per
// household with the household's listed records.
class TfrmJFTZbillTJ : public StatisticsWindow {
    Q_OBJECT
public:
    explicit TfrmJFTZbillTJ(QWidget *parent = nullptr);
    ~TfrmJFTZbillTJ() override;

protected:
    ReportData reportData() const override;

private:
    mutable std::unique_ptr<ReportTable> m_households;
};
