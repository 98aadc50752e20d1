#pragma once

#include "bench/roundtripproxy.h"
#include "db/connection.h"
#include "db/dbsettings.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

// A connection to the test server through a counting proxy, as a far
// office's: a test reads how many round trips a piece of work took.
class FarConnection {
public:
    explicit FarConnection(const db::DbSettings &server)
        : m_server(server), m_proxy(server.host, server.port, 0)
    {
    }
    ~FarConnection() { QSqlDatabase::removeDatabase(kName); }
    FarConnection(const FarConnection &) = delete;
    FarConnection &operator=(const FarConnection &) = delete;

    bool open(QString *error)
    {
        if (!m_proxy.start(error))
            return false;
        db::DbSettings far = m_server;
        far.host = QStringLiteral("127.0.0.1");
        far.port = m_proxy.port();
        return db::openConnection(far, kName, error);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(kName, false); }
    qint64 roundTrips() const { return m_proxy.roundTrips(); }
    // The round trips one piece of work took.
    qint64 tripsOf(const std::function<void()> &work) const
    {
        const qint64 before = roundTrips();
        work();
        return roundTrips() - before;
    }

private:
    static inline const QString kName = QStringLiteral("far");
    db::DbSettings m_server;
    RoundTripProxy m_proxy;
};
