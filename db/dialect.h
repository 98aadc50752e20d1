#pragma once

#include "db/dbsettings.h"

#include <QSqlDatabase>
#include <QString>

namespace db {

// The few places where SQLite and PostgreSQL need different SQL text.
class Dialect {
public:
    explicit Dialect(Engine engine) : m_engine(engine) {}
    static Dialect of(const QSqlDatabase &db);

    Engine engine() const { return m_engine; }
    bool isSqlite() const { return m_engine == Engine::Sqlite; }
    bool isPostgres() const { return m_engine == Engine::Postgres; }

    // Appended after a LIKE pattern made by escapeLike().
    static QString likeEscape() { return QStringLiteral(" ESCAPE '\\'"); }
    // Escapes the LIKE wildcards of a user's text so that they match literally.
    static QString escapeLike(const QString &text);

    // COALESCE(col,'') loses SQLite's NOCASE collation; comparisons on such an
    // expression append this to stay case-insensitive. Empty on PostgreSQL (citext).
    QString nocase() const;

    // Condition that the last n characters of a column are all digits.
    QString endsWithDigits(const QString &column, int n) const;
    // Condition that a column holds digits only (at least one).
    QString onlyDigits(const QString &column) const;

    // Statement that starts a write transaction; SQLite takes the write lock at once.
    QString beginStatement() const;

    // Ends a select of rows the transaction goes on to change: PostgreSQL locks
    // them until the end (another client's change waits or is waited for);
    // SQLite's write lock covers them already.
    QString lockRows() const;

private:
    Engine m_engine;
};

}  // namespace db
