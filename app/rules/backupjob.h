#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QEventLoop;

// Makes one backup copy beside the event loop: pg_dump as a process of its
// own, the SQLite copy (VACUUM INTO) on a connection of its own in a worker
// thread. While the job waits, the caller's event loop keeps running, so
// windows repaint and a progress box can show. A copy that runs longer than
// the time limit is ended and reported as failed, so that a server that never
// answers or a lock that is never released cannot hold the program up.
class BackupJob {
public:
    static constexpr int kDefaultTimeLimitMs = 10 * 60 * 1000;

    explicit BackupJob(int timeLimitMs = kDefaultTimeLimitMs) : m_timeLimitMs(timeLimitMs) {}

    // Runs program to its end with nothing on its standard input; fails when
    // it cannot start, ends with another code than 0 or has to be ended at the
    // time limit. error gets the program's own complaint where it gave one.
    bool runProgram(const QString &program, const QStringList &arguments,
                    const QProcessEnvironment &environment, QString *error) const;

    // Copies the SQLite database file source into target, which must be
    // missing or empty. The source is opened read-only, so a missing source
    // is an error and never becomes a new empty database.
    bool copySqlite(const QString &source, const QString &target, QString *error) const;

    int timeLimitMs() const { return m_timeLimitMs; }

private:
    // Runs loop until something quits it; false when the time limit did.
    bool runWithinLimit(QEventLoop &loop) const;
    QString overTimeText() const;

    int m_timeLimitMs;
};
