#pragma once

#include "app/report/reportdata.h"
#include "app/report/reporttable.h"

#include <QVariantMap>

// What a printed receipt shows, taken when the cashier asks for it: the
// paying household (master data), the settled fee records (detail data) and
// the figures of the payment panel as variables. The receipt number is set
// last: the number stored with the payment.
class CashDeskReceipt {
public:
    CashDeskReceipt(const QStringList &householdFields, const QStringList &feeFields);

    ReportTable &household() { return m_household; }
    ReportTable &fees() { return m_fees; }
    void setVariable(const QString &name, const QVariant &value) { m_variables.insert(name, value); }
    void setNumber(const QString &receiptNumber) { m_variables.insert(QStringLiteral("JFcode"), receiptNumber); }
    QVariantMap variables() const { return m_variables; }

    // The data for the report engine; valid while this object lives.
    ReportData data() const;

private:
    ReportTable m_household;
    ReportTable m_fees;
    QVariantMap m_variables;
};
