#pragma once

#include "db/boundstatement.h"
#include "db/preparedstatements.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>
#include <vector>

namespace db {

// Statements that write together as one piece of work. A server takes them
// as one statement, the writes as data-modifying parts of the last, so they
// cost one round trip; SQLite, where a statement costs no trip, takes them
// one after another. The writes return nothing; the last may return rows.
// Each part keeps its own :placeholders, so two parts may use one name for
// different values. Every statement is prepared when this is made: before
// the caller's transaction and locks.
class JoinedWrites {
public:
    JoinedWrites(QSqlDatabase db, const QList<BoundStatement> &writes, const BoundStatement &last);

    // False when a statement could not be prepared (the reason in query()).
    bool isValid() const;
    // Binds a value known only later (a number taken under a lock) wherever a
    // part uses the placeholder.
    void bindValue(const QString &placeholder, const QVariant &value);
    // Runs the writes and the last statement, noting a conflict as db::exec does.
    bool exec();
    // The last statement's query: its rows, or the error of the part that failed.
    QSqlQuery &query();

private:
    struct Part {
        std::unique_ptr<PreparedStatement> statement;
        // A caller's placeholder and its name in the statement sent.
        QList<QPair<QString, QString>> names;
        QVariantMap values;
    };
    std::vector<Part> m_parts;
    QSqlQuery *m_failed = nullptr;
};

}  // namespace db
