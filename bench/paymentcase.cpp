#include "bench/paymentcase.h"

#include "access/rules/areascope.h"
#include "bench/benchsupport.h"
#include "bench/roundtripproxy.h"
#include "collection/rules/moneytrail.h"
#include "collection/rules/payment.h"
#include "db/transactionguard.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

namespace {

constexpr int kRecords = 12;

bool run(QSqlDatabase db, const QString &sql, const QVariantList &values, QString *error, int *rows = nullptr)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        *error = q.lastError().text() + QStringLiteral(" in ") + sql;
        return false;
    }
    if (rows)
        *rows = q.numRowsAffected();
    return true;
}

bool bare(QSqlDatabase db, const collection::PaymentRequest &r, const QString &code, QString *error)
{
    db::TransactionGuard guard(db, QStringLiteral("T_wyFKrec"));
    if (!guard.isActive()) {
        *error = guard.errorText();
        return false;
    }
    QSqlQuery mark(db);
    mark.prepare(QStringLiteral("update T_wyFYrec set F_JFflag = 1, F_JFcode = ? where F_ID = ? "
                                "and COALESCE(F_JFflag,0) = 0"));
    for (int id : r.feeIds) {
        mark.bindValue(0, code);
        mark.bindValue(1, id);
        if (!mark.exec() || mark.numRowsAffected() != 1) {
            *error = QStringLiteral("record %1 not marked: %2").arg(id).arg(mark.lastError().text());
            return false;
        }
    }
    if (!run(db,
             QStringLiteral("insert into T_wyFKrec(F_mainID,F_LDcode,F_XQname,F_FZcode,F_FZname,F_QFnum,F_QFprice,"
                            "F_XDnum,F_FKprice,F_bankPrice,F_YSprice,F_YHprice,F_SKtype,F_SKprice,F_ZLprice,F_memo1,"
                            "F_code,F_JFdate,F_OperName) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
             {r.household, r.building, r.area, r.room, r.owner, r.listedCount, r.listedTotal.toDouble(), kRecords,
              r.selectedTotal.toDouble(), r.balance.toDouble(), r.selectedTotal.toDouble(), r.discount.toDouble(),
              r.method, r.tendered.toDouble(), 0.0, r.memo, code, r.paidOn, r.operatorName},
             error)
        || !run(db,
                QStringLiteral("insert into T_moneyTrail(F_time,F_OperName,F_mainID,F_receipt,F_kind,F_amount) "
                               "values(?,?,?,?,?,?)"),
                {QStringLiteral("2030-01-15 09:00:00"), r.operatorName, r.household, code,
                 collection::MoneyTrail::payment(), r.selectedTotal.toDouble()},
                error))
        return false;
    if (!guard.commit()) {
        *error = guard.errorText();
        return false;
    }
    return true;
}

// Puts the records and the receipt tables back as they were before a run.
bool undo(QSqlDatabase db, const QString &code, QString *error)
{
    int reopened = 0;
    return run(db, QStringLiteral("update T_wyFYrec set F_JFflag = 0, F_JFcode = '' where F_JFcode = ?"), {code},
               error, &reopened)
           && (reopened == kRecords
               || (*error = QStringLiteral("%1 records paid by %2, not %3").arg(reopened).arg(code).arg(kRecords),
                   false))
           && run(db, QStringLiteral("delete from T_wyFKrec where F_code = ?"), {code}, error)
           && run(db, QStringLiteral("delete from T_moneyTrail where F_receipt = ?"), {code}, error);
}

}  // namespace

CaseResult paymentOfTwelveRecords(BenchContext &context)
{
    QSqlDatabase db = context.db;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select F_mainID from T_wyFYrec where COALESCE(F_JFflag,0) = 0 group by F_mainID "
                             "having count(*) >= ? order by F_mainID"));
    q.bindValue(0, kRecords);
    if (!q.exec())
        return CaseResult::failed(q.lastError().text());
    if (!q.next())
        return CaseResult::failed(QStringLiteral("no household owes %1 records: bill more months").arg(kRecords));
    collection::PaymentRequest request;
    request.household = q.value(0).toInt();
    q.finish();
    q.prepare(QStringLiteral("select F_ID, F_totalPrice, F_XQname, F_LDcode, F_FZcode, F_FZname from T_wyFYrec "
                             "where F_mainID = ? and COALESCE(F_JFflag,0) = 0 order by F_ID"));
    q.bindValue(0, request.household);
    if (!q.exec())
        return CaseResult::failed(q.lastError().text());
    while (q.next()) {
        ++request.listedCount;
        const Money amount = Money::fromVariant(q.value(1)).value_or(Money());
        request.listedTotal += amount;
        if (request.feeIds.size() < kRecords) {
            request.feeIds << q.value(0).toInt();
            request.selectedTotal += amount;
        }
        request.area = q.value(2).toString();
        request.building = q.value(3).toString();
        request.room = q.value(4).toString();
        request.owner = q.value(5).toString();
    }
    q.finish();
    request.tendered = request.selectedTotal;
    request.method = QStringLiteral("现  金");
    request.paidOn = request.today = QDate(2030, 1, 15);
    request.operatorName = QStringLiteral("cashier");

    // A payment takes milliseconds: many runs give a steady best.
    const int runs = context.repeats * 10;
    CaseResult result;
    QString error;
    for (int n = 0; n < runs; ++n) {
        for (int turn = 0; turn < 2; ++turn) {
            QElapsedTimer timer;
            QString code;
            const qint64 tripsBefore = context.proxy ? context.proxy->roundTrips() : 0;
            const auto trips = [&] { return context.proxy ? context.proxy->roundTrips() - tripsBefore : 0; };
            if ((n + turn) % 2 == 0) {
                timer.start();
                const collection::PaymentResult paid = collection::Payments(db, AreaScope()).take(request);
                const double ms = benchsupport::milliseconds(timer);
                if (!paid.outcome.isDone())
                    return CaseResult::failed(QStringLiteral("ours: ") + paid.outcome.message);
                result.ours << ms;
                result.oursTrips << trips();
                code = paid.receipt;
            } else {
                code = QStringLiteral("B%1").arg(n);
                timer.start();
                if (!bare(db, request, code, &error))
                    return CaseResult::failed(QStringLiteral("bare: ") + error);
                result.bare << benchsupport::milliseconds(timer);
                result.bareTrips << trips();
            }
            if (!undo(db, code, &error))
                return CaseResult::failed(error);
        }
    }
    return result;
}
