#pragma once

#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <functional>

namespace db {

// Another client's doing that the same work may not meet a moment later: a
// deadlock, a serialization failure, a lock not granted in time (PostgreSQL
// 40P01, 40001, 55P03) or SQLite's busy or locked database.
bool isConflict(const QSqlError &error);

// Runs a statement of a transaction, noting a conflict for retryOnConflict.
bool exec(QSqlQuery &query);
bool exec(QSqlQuery &query, const QString &statement);
// Statements without values, on a server sent in one round trip (one by one
// on SQLite, which runs only the first of a text). True only when every one
// succeeded; the query is left on the last one's result.
bool execTogether(QSqlQuery &query, const QStringList &statements);
// The same, with eachResult called on each statement's result in turn (the
// query on it); when it returns false the rest is not looked at and the
// whole is false.
bool execTogether(QSqlQuery &query, const QStringList &statements,
                  const std::function<bool(qsizetype index)> &eachResult);
// Notes an error met otherwise (a commit, a lock).
void noteError(const QSqlError &error);

// "其他用户正在保存，请稍后重试": what the user is told when the work met
// another client's lock every time it was tried.
QString conflictMessage();

// Runs one whole transaction (begin to commit), and again, at most twice
// more after a short pause, when it ended because of a conflict: the loser of
// a deadlock then simply goes through. *conflicted tells whether the last
// attempt too ended in a conflict, so the caller can say so rather than
// blame the connection.
void retryOnConflict(const std::function<void()> &attempt, bool *conflicted = nullptr);

}  // namespace db
