#pragma once

#include "app/recordmanager/statisticswindow.h"

// The receipt query "交费收款单查询统计": receipts with the fee records each
// settled below them. "删除" cancels the current receipt through the
// cancellation rules: its records are unpaid again and money it took from a
// prepayment account goes back, all or nothing.
class TfrmJFSKbillTJ : public StatisticsWindow {
    Q_OBJECT
public:
    explicit TfrmJFSKbillTJ(QWidget *parent = nullptr);

    static QString cancelQuestion(const QString &receipt);

    void cancelReceipt();
};
