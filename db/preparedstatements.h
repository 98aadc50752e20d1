#pragma once

#include "db/boundstatement.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>

namespace db {

// A statement prepared once per connection and kept for the next use. On a
// server every prepare is a round trip, and so is giving the statement up
// again; a statement the cash desk sends many times a day pays neither twice.
//
// The handle lends the connection's kept query for one use: bind, execute,
// read, and the handle finishes the query when it goes, so that SQLite holds
// no read open between uses. One handle per statement text at a time.
class PreparedStatement {
public:
    PreparedStatement(QSqlDatabase db, const QString &sql);
    // Prepared and bound at once.
    PreparedStatement(QSqlDatabase db, const BoundStatement &statement);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement &) = delete;
    PreparedStatement &operator=(const PreparedStatement &) = delete;

    // False when the statement could not be prepared; the reason is in
    // query().lastError().
    bool isValid() const { return m_valid; }
    QSqlQuery &query() { return *m_query; }
    QSqlQuery *operator->() { return m_query.get(); }
    // Executes with the values bound, noting a conflict as db::exec does.
    bool exec();

    // Drops what is kept for db: its session ends (a reconnect), so do its
    // statements on the server.
    static void forget(QSqlDatabase db);

private:
    std::shared_ptr<QSqlQuery> m_query;
    bool m_valid = false;
};

// A statement that travels in one round trip with others (a transaction's
// begin and lock): prepared on a PostgreSQL server under a name of its own,
// once per connection and before the transaction, and run by an EXECUTE
// whose values the driver formats exactly as it sends every bound value.
class ServerStatement {
public:
    ServerStatement(QSqlDatabase db, const BoundStatement &statement);
    bool isValid() const { return m_error.isEmpty(); }
    QString errorText() const { return m_error; }
    // "EXECUTE name(values)", to be sent after other statements.
    QString executeText() const { return m_execute; }

    // Gives up the statements kept on db's server when there are many (a
    // day of searches typed at a list). Only where no EXECUTE text made
    // earlier waits to be sent.
    static bool releaseWhenMany(QSqlDatabase db);

private:
    QString m_execute;
    QString m_error;
};

}  // namespace db
