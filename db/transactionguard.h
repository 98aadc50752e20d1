#pragma once

#include "db/boundstatement.h"
#include "db/preparedstatements.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <memory>

namespace db {

// Owns one transaction: begins it on construction and rolls it back on
// destruction unless commit() succeeded. A lock key serialises writers that
// number records (codes, receipt numbers) across clients: SQLite's write lock,
// or a PostgreSQL advisory lock held until the transaction ends.
class TransactionGuard {
public:
    explicit TransactionGuard(QSqlDatabase db, const QString &lockKey = QString());
    // Begins, takes the lock and runs a first reading statement under it; on
    // a server all three in one round trip. Its rows are in firstRead().
    TransactionGuard(QSqlDatabase db, const QString &lockKey, const BoundStatement &firstRead);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    bool isActive() const { return m_active; }
    QSqlQuery &firstRead();
    // True when the connection was opened again on the way (the server had
    // ended its session): statements prepared before are gone with it.
    bool revived() const { return m_revived; }
    QString errorText() const { return m_error; }
    bool commit();
    void rollback();
    // Takes one more lock key until the transaction ends (a household's
    // prepayment account besides the receipt numbers). False, with the
    // transaction rolled back, when the lock could not be taken.
    bool lock(const QString &key);
    // The same within a transaction someone else began on db (a step that
    // runs inside its caller's transaction). False when it failed.
    static bool lockWithin(QSqlDatabase db, const QString &key);
    // The keys of the writers of money and fees, in the one order every
    // holder of several of them takes them: payments and cancellations,
    // prepayments, fee batches and records, shared-fee records.
    static const QStringList &moneyKeys();

    // True while a guard holds a transaction on the named connection.
    static bool isOpenOn(const QString &connectionName);

private:
    bool exec(const QString &statement);
    bool execTogether(const QStringList &statements);
    // read: a statement sent in the same round trip after the lock.
    bool begin(const QString &lockKey, const BoundStatement *read = nullptr);
    static bool isPlainKey(const QString &key);
    void setActive(bool active);

    QSqlDatabase m_db;
    std::unique_ptr<QSqlQuery> m_firstRead;
    std::unique_ptr<PreparedStatement> m_firstStatement;
    bool m_active = false;
    bool m_revived = false;
    QString m_error;
};

}  // namespace db
