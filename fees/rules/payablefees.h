#pragma once

#include "access/rules/areascope.h"
#include "db/boundstatement.h"
#include "app/rules/ruleoutcome.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class PendingBatch;

namespace fees {

// The fee item chosen in the payable-fee window: its charge kind, its name
// and its unit price. Every payable-fee record made there is of this item.
struct CurrentFee {
    QString kind;       // "按用量", "按面积", "按住户", "按自定义" or any kind of the code list
    QString name;       // empty when the kind has no fee item
    double price = 0;

    // The kind decides the quantity: metered usage, building area, or else
    // the number of residents (custom kinds included).
    bool byUsage() const { return kind.contains(QStringLiteral("用量")); }
    bool byArea() const { return kind.contains(QStringLiteral("面积")); }

    // The item's price from T_FYinfo (0 when there is none); *ok false when
    // the database failed.
    static double lookupPrice(QSqlDatabase db, const QString &kind, const QString &name, bool *ok = nullptr);
};

// The rules every writer of payable-fee records (T_wyFYrec) keeps: derived
// columns in step, paid rows left alone, and the list the payable-fee window
// shows.
namespace PayableFees {

inline const QString kTable = QStringLiteral("T_wyFYrec");

// Usage = this reading − previous reading; amount due = quantity × price.
// Installed on every pending batch of payable-fee records, so that the grid,
// the ledger generation and the date dialog all keep them in step.
void installFieldRules(PendingBatch &batch);

// A row counts as paid when F_JFflag is 1 (NULL or 0 are unpaid).
bool isPaid(const QVariant &paidFlag);
bool isPaidRow(const PendingBatch &batch, int row);

// Why a paid row cannot be changed (kind 0): its receipt settles it, so it
// stays as paid until the receipt is cancelled.
QString paidEditRefusal();      // edit window, grid editing
QString paidDeleteRefusal();    // delete
QString paidRedateRefusal();    // date dialog on the current row
QString saveFailedMessage();    // "保存失败，请检测数据库连接！"

// The text filter of the list ("查询类型：").
enum class TextField { None, Room, Area, Owner, Memo };

struct ListFilter {
    bool fromTicked = false;
    QDate from;
    bool toTicked = false;
    QDate to;
    TextField field = TextField::None;
    QString text;       // trimmed here; matched anywhere in the field, wildcards typed are plain characters
};

// The rows of the chosen fee item that the window lists: ordinary rows only
// (never the shares of a shared meter), within the operator's areas, the
// edit-date range and the text filter, ordered by edit date.
BoundStatement listStatement(QSqlDatabase db, const CurrentFee &fee, const ListFilter &filter,
                             const AreaScope &scope);

// The previous reading proposed for a house under a by-usage item: the
// largest end reading among its rows of that kind and item, 0 when it has
// none. *ok false when the database failed.
double previousReading(QSqlDatabase db, int house, const CurrentFee &fee, bool *ok = nullptr);

// Deletes one record by F_ID, refusing a paid one or one of an area outside
// the scope (read again, locked, in the delete's transaction) and saying when
// another client deleted it meanwhile.
RuleOutcome remove(QSqlDatabase db, const QVariant &id, const AreaScope &scope = AreaScope());

// The reading-date dialog: previous date, this date and payment deadline for
// the current row, or for every listed row. Paid rows keep their dates: the
// current row paid refuses the change; with all rows, paid ones are skipped.
struct DateChange {
    QDate from;
    QDate to;
    QDate deadline;
    bool allRows = false;
};
// Sets the dates in the batch (they are written with the batch); the outcome
// carries in id the number of rows changed.
RuleOutcome applyDates(PendingBatch &batch, int currentRow, const DateChange &change);

// Writes a whole batch of payable-fee records in one transaction; on failure
// nothing is written and the batch keeps its changes. Paid rows that were
// changed are refused before anything is written.
RuleOutcome writeBatch(QSqlDatabase db, PendingBatch &batch);

}  // namespace PayableFees

}  // namespace fees
