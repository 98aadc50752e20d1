#pragma once

#include <QSqlDatabase>
#include <QStringList>

namespace collection {

// Checks that the money stored agrees with itself: every receipt's amount is
// what its fee records add up to, and its count, due amount and change are
// its own figures' arithmetic; every paid record names a stored receipt of
// its own household and every receipt settles something; no prepayment
// balance is below zero, the money trail adds up to the
// receipts and the balances, and every part's stock agrees with its
// history. Run by the command line and after the tests that race cashiers
// (or store clerks) against each other.
class Reconciliation {
public:
    explicit Reconciliation(QSqlDatabase db);

    // One line a problem; empty when everything agrees. *ok false (with the
    // database's text as the only line) when a query failed.
    QStringList problems(bool *ok = nullptr) const;

private:
    QSqlDatabase m_db;
};

}  // namespace collection
