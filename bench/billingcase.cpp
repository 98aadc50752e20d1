/*
 * Times the billing of one area for a usage-based fee in two ways. Ours runs LedgerGeneration,
 * fills a PendingBatch and writes it with PayableFees::writeBatch. Bare does one joined select and
 * a prepared insert inside a transaction. billingAnArea builds the request from the generated
 * estate and notes the table's largest ID. Each run then executes both sides in alternating order,
 * checks that one row was written per house, keeps each side's first rows and deletes them again.
 * At the end those first rows of the two sides must match column for column.
 */
#include "bench/billingcase.h"

#include "access/rules/areascope.h"
#include "app/rules/pendingbatch.h"
#include "bench/benchsupport.h"
#include "db/transactionguard.h"
#include "fees/rules/ledgergeneration.h"
#include "fees/rules/payablefees.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kTable = fees::PayableFees::kTable;

// The columns billing sets; the paid flag and the origin keep their defaults.
QStringList writtenColumns()
{
    return {QStringLiteral("F_mainID"),   QStringLiteral("F_FZcode"),   QStringLiteral("F_XQname"),
            QStringLiteral("F_LDcode"),   QStringLiteral("F_FZname"),   QStringLiteral("F_SFtype"),
            QStringLiteral("F_SFname"),   QStringLiteral("F_fromDate"), QStringLiteral("F_toDate"),
            QStringLiteral("F_SFdate"),   QStringLiteral("F_Bamount"),  QStringLiteral("F_Eamount"),
            QStringLiteral("F_amount"),   QStringLiteral("F_price"),    QStringLiteral("F_totalPrice"),
            QStringLiteral("F_memo1"),    QStringLiteral("F_editDate")};
}

QStringList comparedColumns()
{
    // The compared columns add three that neither side writes, so both sides must also leave the
    // same defaults in them.
    return writtenColumns() << QStringLiteral("F_JFflag") << QStringLiteral("F_JFcode") << QStringLiteral("F_GTflag");
}

using Side = std::function<bool(const fees::LedgerRequest &, CaseResult &, QString *)>;

bool ours(QSqlDatabase db, const fees::LedgerRequest &request, CaseResult &result, QString *error)
{
    QElapsedTimer timer;
    timer.start();
    fees::LedgerGeneration generation(db, AreaScope());
    if (!generation.prepare(request, error))
        return false;
    const double prepared = benchsupport::milliseconds(timer);

    PendingBatch batch(kTable);
    QSqlQuery empty(db);
    // A query that can return no rows still describes the table's columns, which is all the batch
    // needs before rows are appended.
    if (!empty.exec(QStringLiteral("select * from T_wyFYrec where 1=0"))) {
        *error = empty.lastError().text();
        return false;
    }
    batch.load(empty);
    fees::PayableFees::installFieldRules(batch);
    generation.appendTo(batch);
    const double appended = benchsupport::milliseconds(timer);

    // The write is timed whether or not it succeeds, but only a done outcome records the time.
    const RuleOutcome outcome = fees::PayableFees::writeBatch(db, batch);
    const double total = benchsupport::milliseconds(timer);
    if (!outcome.isDone()) {
        *error = outcome.message;
        return false;
    }
    result.ours << total;
    // The steps are differences of the running timer: with prepared 4, appended 10 and total 25,
    // they read prepare 4, append 6 and write 15.
    result.oursSteps << qMakePair(QStringLiteral("prepare"), prepared)
                     << qMakePair(QStringLiteral("append"), appended - prepared)
                     << qMakePair(QStringLiteral("write"), total - appended);
    return true;
}

bool bare(QSqlDatabase db, const fees::LedgerRequest &request, CaseResult &result, QString *error)
{
    QElapsedTimer timer;
    timer.start();
    QSqlQuery houses(db);
    houses.setForwardOnly(true);
    // For each house of the area, the highest end reading among earlier rows of the same fee kind
    // and name, or 0 when there are none.
    houses.prepare(QStringLiteral(
        "select FC.F_ID, FC.F_code, FC.F_XQname, FC.F_LDcode, FC.F_FZname, COALESCE(R.F_reading, 0) "
        "from T_FCinfo FC left join (select F_mainID, max(F_Eamount) as F_reading from T_wyFYrec "
        "where F_SFtype = :kind and F_SFname = :name group by F_mainID) R on R.F_mainID = FC.F_ID "
        "where FC.F_XQname = :area order by FC.F_ID"));
    houses.bindValue(QStringLiteral(":kind"), request.fee.kind);
    houses.bindValue(QStringLiteral(":name"), request.fee.name);
    houses.bindValue(QStringLiteral(":area"), request.area);
    if (!houses.exec()) {
        *error = houses.lastError().text();
        return false;
    }
    // The billed period is the month ending on the bill date.
    const QDate from = request.billDate.addMonths(-1);
    QList<QVariantList> rows;
    while (houses.next()) {
        const double reading = houses.value(5).toDouble();
        // The values follow writtenColumns. The new row starts and ends at the last reading with
        // an amount and total of 0, F_memo1 is an empty text rather than NULL, and F_editDate is
        // request.today, as on ours.
        rows.append(QVariantList{houses.value(0), houses.value(1), houses.value(2), houses.value(3), houses.value(4),
                                 request.fee.kind, request.fee.name, from, request.billDate, request.deadline,
                                 reading, reading, 0.0, request.fee.price, 0.0, QString(QLatin1String("")),
                                 request.today});
    }
    const double read = benchsupport::milliseconds(timer);

    // All inserts go into one transaction, which is committed only when every row went in.
    db::TransactionGuard guard(db);
    if (!guard.isActive()) {
        *error = guard.errorText();
        return false;
    }
    const QStringList columns = writtenColumns();
    if (!benchsupport::insertRows(db, kTable, columns, rows, error))
        return false;
    if (!guard.commit()) {
        *error = guard.errorText();
        return false;
    }
    // The total includes the commit, as ours includes writeBatch.
    const double total = benchsupport::milliseconds(timer);
    result.bare << total;
    result.bareSteps << qMakePair(QStringLiteral("read"), read) << qMakePair(QStringLiteral("insert"), total - read);
    return true;
}

}  // namespace

CaseResult billingAnArea(BenchContext &context)
{
    const maintenance::GeneratedEstate &estate = context.estate;
    if (estate.areas.isEmpty() || !estate.lastBillDate.isValid())
        return CaseResult::failed(QStringLiteral("the estate has no billed area"));
    fees::LedgerRequest request;
    // Takes the first usage-based fee in list order, since the name is empty until one has been
    // picked.
    for (const fees::CurrentFee &fee : estate.feeItems)
        if (fee.byUsage() && request.fee.name.isEmpty())
            request.fee = fee;
    request.area = estate.areas.first();
    // Billing one month after the estate's last bill date gives a period that is not billed yet.
    // With today equal to the bill date, both sides write the same F_editDate.
    request.billDate = estate.lastBillDate.addMonths(1);
    request.deadline = request.billDate.addMonths(1);
    request.today = request.billDate;

    QSqlDatabase db = context.db;
    // Index 0 is ours and index 1 is bare; the error prefix and the written slots use the same
    // numbering.
    const Side sides[2] = {
        [&](const fees::LedgerRequest &r, CaseResult &out, QString *e) { return ours(db, r, out, e); },
        [&](const fees::LedgerRequest &r, CaseResult &out, QString *e) { return bare(db, r, out, e); },
    };
    CaseResult result;
    QString error;
    // Every run's rows lie above this ID, which is how the rows are read back and removed.
    const qint64 before = benchsupport::largestId(db, kTable, &error);
    if (before < 0)
        return CaseResult::failed(error);
    QStringList written[2];
    for (int run = 0; run < context.repeats; ++run) {
        // Alternate which side goes first, so that neither always meets a
        // warmer cache.
        for (int turn = 0; turn < 2; ++turn) {
            // Run 0 goes ours then bare, run 1 bare then ours, and so on.
            const int side = (run + turn) % 2;
            if (!sides[side](request, result, &error))
                return CaseResult::failed((side == 0 ? QStringLiteral("ours: ") : QStringLiteral("bare: ")) + error);
            const QStringList rows = benchsupport::rowsAfter(db, kTable, comparedColumns(), before,
                                                             QStringLiteral("F_mainID"), &error);
            // Each side must write exactly one row per house of the estate. A failed read gives
            // too few rows, and its error is added to the message.
            if (rows.size() != context.houses)
                return CaseResult::failed(QStringLiteral("%1 rows written for %2 houses %3")
                                              .arg(rows.size())
                                              .arg(context.houses)
                                              .arg(error));
            // Only the first run of each side is kept for the final comparison.
            if (written[side].isEmpty())
                written[side] = rows;
            // Removing the rows after every side matters beyond timing: the next side's reading
            // query takes max(F_Eamount) and would otherwise see the rows just written.
            if (!benchsupport::removeRowsAfter(db, kTable, before, &error))
                return CaseResult::failed(error);
        }
    }
    // When the two lists are equal the loop does not run. Otherwise it reports the first row that
    // differs; both lists hold context.houses rows after the check above.
    for (int i = 0; i < context.houses && written[0] != written[1]; ++i)
        if (written[0].at(i) != written[1].at(i))
            return CaseResult::failed(QStringLiteral("the two sides wrote different rows:\n  ours %1\n  bare %2")
                                          .arg(written[0].at(i), written[1].at(i)));
    return result;
}
