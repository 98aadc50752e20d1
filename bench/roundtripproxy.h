#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <thread>

// A TCP proxy in front of a database server, as a far office sees it: each
// direction is delayed by half the round trip, and the client's round trips
// are counted. One round trip is the client speaking after the server has
// answered (or first); what a client sends without waiting counts once.
class RoundTripProxy {
public:
    RoundTripProxy(const QString &host, int port, int roundTripMs);
    ~RoundTripProxy();
    RoundTripProxy(const RoundTripProxy &) = delete;
    RoundTripProxy &operator=(const RoundTripProxy &) = delete;

    // Listens on 127.0.0.1 on a free port.
    bool start(QString *error);
    void stop();
    int port() const { return m_listenPort; }
    // Round trips of every connection so far.
    qint64 roundTrips() const { return m_roundTrips.load(); }

private:
    void serve();

    QString m_host;
    int m_port;
    int m_delayMs;
    int m_listenFd = -1;
    int m_listenPort = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_roundTrips{0};
    std::thread m_thread;
};
