/*
 * Hands the report engine pointers into this receipt's own household and fee tables, with the
 * first household row as the current master row and the receipt's variables.
 */
#include "collection/cashdesk/cashdeskreceipt.h"

CashDeskReceipt::CashDeskReceipt(const QStringList &householdFields, const QStringList &feeFields)
    : m_household(householdFields), m_fees(feeFields)
{
}

ReportData CashDeskReceipt::data() const
{
    ReportData data;
    data.master = const_cast<ReportTable *>(&m_household);
    data.detail = const_cast<ReportTable *>(&m_fees);
    data.masterCurrentRow = 0;
    data.variables = m_variables;
    return data;
}
