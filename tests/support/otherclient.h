#pragma once

#include "db/dbsettings.h"

#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// Another client of the test database: work run on a connection of its own,
// in a thread of its own, so that a test can hold a lock on its connection
// and see the other client wait for it, or not.
class OtherClient {
public:
    OtherClient(const db::DbSettings &settings, std::function<void(QSqlDatabase)> work);
    ~OtherClient();
    OtherClient(const OtherClient &) = delete;
    OtherClient &operator=(const OtherClient &) = delete;

    bool isFinished() const { return m_finished; }
    void join();

    // Another workstation that wins a race: it takes the lock, makes its
    // write and commits only once some client waits for that lock. Returns
    // once the write is made (or failed, with the warning in the log).
    static std::unique_ptr<OtherClient> winsTheLock(const db::DbSettings &settings, const QString &lockKey,
                                                    std::function<bool(QSqlDatabase)> write);

    // Waits until some client of the database waits for a lock (PostgreSQL,
    // up to ten seconds; false when none ever did). SQLite cannot tell: it
    // gives the other client a moment to reach its lock and says true.
    static bool waitUntilSomeoneWaits(QSqlDatabase observer);

private:
    std::thread m_thread;
    std::atomic<bool> m_finished{false};
};
