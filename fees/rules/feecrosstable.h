#pragma once

#include "access/rules/areascope.h"
#include "app/rules/money.h"
#include "db/boundstatement.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

namespace fees {

// The cross tables of the fee statistics, filled in this connection's own
// scratch tables: tempFYrec with one money column F_SZi per fee item (as many
// as there are fee items, never fewer than fifteen) and tempJYrec with the
// due, received and outstanding figures per fee item. Each is filled by one
// set-based INSERT ... SELECT ... GROUP BY (building and area rows count
// their households at once); every value is bound.
namespace FeeCrossTable {

// The fee items in the order of their value columns: F_SZ1 is the first.
QStringList feeItemNames(QSqlDatabase db, bool *ok = nullptr);

// How far the household rows are summed up.
enum class Level { Household, Building, Area };

struct Request {
    QStringList feeItems;           // names of the value columns, in order
    // " and ..." conditions of the user's filters with their values. For the
    // payable fees they name the columns of T_wyFYrec; for the payments the
    // copies on the receipt (FK.) and the payment date FK.F_JFdate.
    BoundStatement criteria;
    AreaScope scope;                // the operator's areas, on the fee records
    Level level = Level::Household;
    // Payable-fee detail: one row per household and payment deadline.
    bool perDeadline = false;
    // Payable-fee detail: only rows whose total is at least this.
    std::optional<Money> minTotal;
};

// Payable fees (every record, paid or not): rows of tempFYrec per household
// (with F_MainID the house), building or area (with F_MainID the number of
// households counted).
bool fillPayable(QSqlDatabase db, const Request &request, QString *error);

// Payments: the same over the paid records only, each with its receipt.
bool fillPayments(QSqlDatabase db, const Request &request, QString *error);

// Received money per month of the payment date ("yyyy-MM"), in month order,
// over the records fillPayments counts.
QList<QPair<QString, double>> paymentsByMonth(QSqlDatabase db, const Request &request, bool *ok = nullptr);

// The business analysis of a period; a bound not set leaves that side open.
struct Period {
    QDate from;
    QDate to;
};

// One row of tempJYrec per fee item: due, received and outstanding at the
// opening (before from), in the period and at the end (up to to). A paid
// record belongs to a section by its payment date, an unpaid one by its
// payment deadline, so the arrears of the period and at its end show.
// criteria name the fee records' columns (FY.).
bool fillAnalysis(QSqlDatabase db, const Period &period, const BoundStatement &criteria, const AreaScope &scope,
                  QString *error);

}  // namespace FeeCrossTable

}  // namespace fees
