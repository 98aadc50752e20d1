#include "db/conflict.h"

#include <QRandomGenerator>
#include <QSqlDriver>
#include <QThread>

namespace db {

namespace {

// Whether a conflict was met since the attempt began; each connection serves one thread.
thread_local bool t_conflict = false;

constexpr int kAttempts = 3;

}  // namespace

bool isConflict(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    static const QStringList serverCodes{QStringLiteral("40P01"), QStringLiteral("40001"), QStringLiteral("55P03")};
    if (serverCodes.contains(code))
        return true;
    // SQLite: SQLITE_BUSY (5) and SQLITE_LOCKED (6), with or without an extended code.
    bool isNumber = false;
    const int sqliteCode = code.toInt(&isNumber);
    if (isNumber && ((sqliteCode & 0xff) == 5 || (sqliteCode & 0xff) == 6))
        return true;
    const QString text = error.databaseText();
    return text.contains(QLatin1String("database is locked")) || text.contains(QLatin1String("deadlock detected"))
           || text.contains(QLatin1String("lock timeout"));
}

void noteError(const QSqlError &error)
{
    if (isConflict(error))
        t_conflict = true;
}

bool exec(QSqlQuery &query)
{
    // PostgreSQL takes a statement's table locks already when it is prepared,
    // so a prepare can be what met the other client; executing after it
    // would only replace its error by a misleading one.
    if (query.lastError().isValid()) {
        noteError(query.lastError());
        return false;
    }
    if (query.exec())
        return true;
    noteError(query.lastError());
    return false;
}

bool exec(QSqlQuery &query, const QString &statement)
{
    if (query.exec(statement))
        return true;
    noteError(query.lastError());
    return false;
}

bool execTogether(QSqlQuery &query, const QStringList &statements)
{
    return execTogether(query, statements, [](qsizetype) { return true; });
}

bool execTogether(QSqlQuery &query, const QStringList &statements,
                  const std::function<bool(qsizetype index)> &eachResult)
{
    const QSqlDriver *driver = query.driver();
    if (!driver || !driver->hasFeature(QSqlDriver::MultipleResultSets)) {
        for (qsizetype i = 0; i < statements.size(); ++i) {
            if (!exec(query, statements.at(i)) || !eachResult(i))
                return false;
        }
        return true;
    }
    // The first statement's outcome is the execution's; a later one's shows
    // only when its result is reached.
    if (!exec(query, statements.join(QStringLiteral(";\n"))) || !eachResult(0))
        return false;
    for (qsizetype i = 1; i < statements.size(); ++i) {
        if (!query.nextResult()) {
            noteError(query.lastError());
            return false;
        }
        if (!eachResult(i))
            return false;
    }
    return true;
}

QString conflictMessage()
{
    return QStringLiteral("其他用户正在保存，请稍后重试");
}

void retryOnConflict(const std::function<void()> &attempt, bool *conflicted)
{
    for (int n = 1;; ++n) {
        t_conflict = false;
        attempt();
        const bool again = t_conflict && n < kAttempts;
        if (!again)
            break;
        // A pause of its own for each client, so two losers do not meet again.
        QThread::msleep(20 + QRandomGenerator::global()->bounded(80 * n));
    }
    // Left as it is: an enclosing piece of work learns of the conflict too.
    if (conflicted)
        *conflicted = t_conflict;
}

}  // namespace db
