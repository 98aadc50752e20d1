#pragma once

#include "access/rules/areascope.h"
#include "app/rules/money.h"
#include "app/rules/ruleoutcome.h"
#include "fees/rules/payablefees.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

class PendingBatch;

namespace fees {

// Billing one residential area for one period: one payable-fee record of the
// chosen fee item for every house of the area.
struct LedgerRequest {
    QString area;           // the area's name, matched exactly in any letter case
    QDate billDate;         // "本次生成单据日期": this date; the previous date is a calendar month earlier
    QDate deadline;         // "本次费用交费期限"
    CurrentFee fee;
    QDate today;            // the edit date of the rows
};

// Reads the houses of the area (within the operator's areas) and, for a
// by-usage item, every house's previous reading in one statement; then tells
// what the billing would make before the rows join a pending batch.
class LedgerGeneration {
public:
    LedgerGeneration(QSqlDatabase db, const AreaScope &scope);

    // "当前小区名称不能为空！" when the area is empty after trimming; else empty.
    static QString requestRefusal(const LedgerRequest &request);

    // Reads the houses and makes the rows. False, with the database's text,
    // when a query failed; nothing is made then. A house that was never read
    // starts from 0.
    bool prepare(const LedgerRequest &request, QString *error = nullptr);
    // After a failed prepare: whether it was the previous readings that could
    // not be read (rather than the houses), and what to tell the user.
    bool readingsFailed() const { return m_readingsFailed; }
    static QString readingsFailedMessage()
    {
        return QStringLiteral("读取各房屋的上次读数失败，没有生成任何记录，请检查数据连接！");
    }

    // Why nothing was made although the houses were read: an amount due
    // beyond the largest amount ("房间 … 的应交费用超出范围…"); empty otherwise.
    QString refusal() const { return m_refusal; }
    int houseCount() const { return int(m_rows.size()); }
    Money totalDue() const { return m_total; }
    // Rows of the same fee item already stored for this area whose this-date
    // falls in the same calendar month: billing again would charge twice.
    // -1 when the database failed.
    int alreadyBilled() const;
    // The rows to append, values by column name.
    const QList<QVariantMap> &rows() const { return m_rows; }

    // Appends the rows to a batch of payable-fee records (whose field rules
    // run); returns the index of the first appended row, -1 for none.
    int appendTo(PendingBatch &batch) const;
    // Writes the rows at once, in one transaction, with the same rules as a
    // batch the billing window saves: for callers without a window.
    RuleOutcome store() const;

private:
    QSqlDatabase m_db;
    AreaScope m_scope;
    LedgerRequest m_request;
    QList<QVariantMap> m_rows;
    Money m_total;
    QString m_refusal;
    bool m_readingsFailed = false;
};

}  // namespace fees
