#pragma once

#include "access/rules/areascope.h"
#include "db/boundstatement.h"
#include "app/rules/codenumbering.h"
#include "app/rules/ruleoutcome.h"
#include "fees/rules/payablefees.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class PendingBatch;

namespace fees {

// One reading period of a shared meter (a row of T_wyGTrec) as the
// shared-fee edit window shows it.
struct SharedFeeRecord {
    QString serial;         // F_GTid, "流水编号"
    QString meterCode;      // F_GTcode
    QString meterName;      // F_GTname
    QString meterFeeItem;   // F_GTtype
    QDate fromDate;
    QDate toDate;
    QDate deadline;
    double previous = 0;    // F_Bamount
    double current = 0;     // F_Eamount
    double usage = 0;       // F_amount
    double price = 0;
    double total = 0;       // F_totalPrice
    QString memo;
    QString employee;
    QString operatorName;
    QDate editDate;
    QString area;
};

// The rules of the shared-fee records: each record's cost is split into
// share rows, payable-fee records (T_wyFYrec) of the meter's households with
// F_GTflag 1 and the record's serial in F_GTid, which the cashier collects
// like any other fee. A record one of whose shares is paid stays as it is
// until the receipt is cancelled.
namespace SharedFees {

inline const QString kTable = QStringLiteral("T_wyGTrec");
inline const int kSerialWidth = 8;

QString emptyCodeMessage();         // "公摊表编号不能为空！"
QString paidDeleteRefusal();
QString paidChangeRefusal();
QString paidRechooseRefusal();
QString paidSplitRefusal();
// A share of a house outside the operator's areas (kind 0).
QString shareOutOfScopeRefusal(const QString &area, const QString &building, const QString &room);
QString saveFailedMessage();        // "保存失败，请检测数据库连接！"
QString deleteFailedMessage();      // "操作失败，请检查连接..."

// The serial a new record is proposed: the largest plus one, eight digits,
// growing a digit after 99999999.
CodeProposal nextSerial(QSqlDatabase db);

// The records of a by-usage fee item within the operator's areas; the
// window adds its filters and the order.
BoundStatement listStatement(QSqlDatabase db, const QString &feeName, const AreaScope &scope);

// Loads the share rows of a record into the batch, no pending change after
// it; an empty serial loads none. Paid rows are never changed or removed by
// a write of the batch: another client's payment makes the write fail.
bool loadShares(QSqlDatabase db, const QString &serial, PendingBatch &shares, QString *error = nullptr);

// Whether one of the rows is paid, as loaded; and as stored now.
bool hasPaidShare(const PendingBatch &shares);
std::optional<bool> hasStoredPaidShare(QSqlDatabase db, const QString &serial);

// The meter's households become the share list (the rows before are
// removed): one share row per household, in the order given.
void replaceShares(PendingBatch &shares, const QList<QVariantMap> &households);

// The equal split of usage, cost or both over the share rows (see
// SharedFeeSplit); nothing for an empty list.
enum class Split { Both, Usage, Cost };
void split(PendingBatch &shares, double usage, double cost, Split what);

// What every share row of the record carries when it is saved: the serial,
// the fee item with its list price, the dates, handler and operator, and the
// meter's name in the remark.
void stampShares(PendingBatch &shares, const SharedFeeRecord &record, const CurrentFee &fee);

// Saves the record (id null for a new one) and its share rows in one
// transaction. A serial another record holds is silently replaced by the
// next free one (record.serial then holds it). A changed record with a paid
// share is refused. On success the batch holds the rows as stored and the
// outcome's id is the record's F_ID; otherwise nothing is written.
// An area outside the operator's areas is refused too, the record's or a
// share's house's.
RuleOutcome save(QSqlDatabase db, SharedFeeRecord &record, const QVariant &id, PendingBatch &shares,
                 const CurrentFee &fee, const AreaScope &scope = AreaScope());

// Deletes a record with its share rows in one transaction, refusing when a
// share is paid (one paid while the delete waited too), or when the stored
// record's area is outside the scope.
RuleOutcome remove(QSqlDatabase db, const QString &serial, const AreaScope &scope = AreaScope());

}  // namespace SharedFees

}  // namespace fees
