#pragma once

#include "access/rules/areascope.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QSqlError;

// Writes one row of an edit window in one transaction, with the code check
// that keeps record codes unique across clients.
//
// The transaction holds the table's numbering lock (SQLite's write lock, a
// PostgreSQL advisory lock), so the code check, the window's checks, the row
// and its dependent updates see one consistent state. A code that another row
// already holds is replaced by the next free code for a new row (or refused,
// for windows that ask the user for another code); a changed row is never
// renumbered: its clash is refused. Should the unique index still refuse
// the row, because a writer that takes no lock got in between, the whole
// attempt is rolled back and made again. Nothing is written unless everything
// succeeds.
//
// A changed row is read first, locked, inside the transaction: when another
// client deleted it meanwhile the save ends as Gone with nothing written (the
// update itself must touch the row too), and the dependent updates see the row
// as it is stored, not as the form loaded it. A request naming its area column
// is refused when the operator's areas do not include the area written.
class RecordSaver {
public:
    enum class CodePolicy { TakeNext, Refuse };
    enum class Status { Saved, CodeTaken, Refused, Gone, Failed };

    // A window's check that failed: its message, the message kind and the
    // column of the input to put the focus on.
    struct Refusal {
        QString message;
        int kind = 3;
        QString column;
    };

    using Check = std::function<std::optional<Refusal>(QSqlDatabase db, const QVariant &id)>;
    // Updates of other rows that belong to the save (renames). id is the row's F_ID.
    using Dependents = std::function<bool(QSqlDatabase db, const QVariant &id, QString *error)>;
    // Updates that need the changed row as it was stored before the save (the
    // old name of a rename), read under the save's lock.
    using CarryOver = std::function<bool(QSqlDatabase db, const QSqlRecord &stored, QString *error)>;
    // A check of the row to delete as stored, read with the row locked in the
    // delete's transaction; a refusal leaves the row in place.
    using RemoveCheck = std::function<std::optional<Refusal>(QSqlDatabase db, const QSqlRecord &stored)>;
    // Rows that mean nothing without the deleted one, removed after it in the
    // same transaction; false (with the database's text) undoes the delete.
    using RemoveAlso = std::function<bool(QSqlDatabase db, const QSqlRecord &stored, QString *error)>;

    struct Request {
        QString table;
        QVariant id;                             // null for a new row, else the F_ID changed
        QString codeColumn;                      // empty: no code to check
        QString code;                            // the code as entered, trimmed
        int codeWidth = 3;
        CodePolicy codePolicy = CodePolicy::TakeNext;
        QList<QPair<QString, QVariant>> values;  // every column written, the code column included
        Check check;
        Dependents dependents;
        CarryOver carryOver;                     // changed rows only, after dependents
        QString areaColumn;                      // the row's area column; empty: no area check
        AreaScope areaScope;                     // the areas the operator may write into
        std::function<void(QSqlDatabase db)> beforeWrite;  // runs right before the row is written
        int attempts = 3;
    };

    struct Result {
        Status status = Status::Failed;
        QString code;          // the code stored (or refused)
        bool codeChanged = false;
        QVariant id;           // F_ID of the row written
        Refusal refusal;
        QString error;         // database error text of a failure
        bool conflicted = false;   // failed because another client held what it needed, every time it was tried
    };

    explicit RecordSaver(QSqlDatabase db);

    Result save(const Request &request);

    // Deletes the row id of a described table in one transaction: Saved when
    // it is deleted, Gone when no such row is left, Refused when the row as
    // stored (read under its lock) is of an area outside a restricted scope
    // or the check refuses it, Failed on a database error.
    Result remove(const QString &table, const QVariant &id, const AreaScope &scope = AreaScope(),
                  const RemoveCheck &check = {}, const RemoveAlso &also = {});

    static bool isUniqueViolation(const QSqlError &error);

private:
    enum class Attempt { Done, Retry };
    enum class Write { Done, Gone, UniqueViolation, Failed };
    Attempt attempt(const Request &request, Result &result);
    std::optional<Refusal> areaRefusal(const Request &request) const;
    std::optional<bool> codeTaken(const Request &request, const QString &code, QString *error);
    // The changed row as stored, locked until the transaction ends; nothing
    // when it is gone, *error set when it could not be read.
    std::optional<QSqlRecord> lockStoredRow(const QString &table, const QVariant &id, QString *error);
    Write writeRow(const Request &request, const QString &code, Result &result);

    QSqlDatabase m_db;
};
