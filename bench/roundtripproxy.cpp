#include "bench/roundtripproxy.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <vector>

namespace {

struct Delayed {
    qint64 due;
    QByteArray bytes;
};

// One client's connection and the proxy's own to the server.
struct Link {
    int client = -1;
    int server = -1;
    std::deque<Delayed> toServer;
    std::deque<Delayed> toClient;
    bool serverSpokeLast = true;
    bool closing = false;
};

void noDelay(int fd)
{
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

int connectTo(const QString &host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo *a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd >= 0)
        noDelay(fd);
    return fd;
}

bool sendAll(int fd, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

}  // namespace

RoundTripProxy::RoundTripProxy(const QString &host, int port, int roundTripMs)
    : m_host(host), m_port(port), m_delayMs(qMax(0, roundTripMs) / 2)
{
}

RoundTripProxy::~RoundTripProxy()
{
    stop();
}

bool RoundTripProxy::start(QString *error)
{
    m_listenFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (m_listenFd < 0 || bind(m_listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || listen(m_listenFd, 64) != 0
        || getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (error)
            *error = QStringLiteral("the round-trip proxy cannot listen: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        if (m_listenFd >= 0)
            close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    m_listenPort = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
    return true;
}

void RoundTripProxy::stop()
{
    if (!m_thread.joinable())
        return;
    m_stop = true;
    m_thread.join();
    close(m_listenFd);
    m_listenFd = -1;
}

void RoundTripProxy::serve()
{
    QElapsedTimer clock;
    clock.start();
    std::vector<Link> links;
    char buffer[65536];
    while (!m_stop) {
        // Wait for data, a new client, or the next delayed delivery.
        qint64 wait = 50;
        for (const Link &link : links) {
            for (const auto *queue : {&link.toServer, &link.toClient}) {
                if (!queue->empty())
                    wait = qMin(wait, qMax<qint64>(0, queue->front().due - clock.elapsed()));
            }
        }
        std::vector<pollfd> fds{{m_listenFd, POLLIN, 0}};
        for (const Link &link : links) {
            fds.push_back({link.closing ? -1 : link.client, POLLIN, 0});
            fds.push_back({link.closing ? -1 : link.server, POLLIN, 0});
        }
        if (poll(fds.data(), nfds_t(fds.size()), int(wait)) < 0 && errno != EINTR)
            break;

        if (fds[0].revents & POLLIN) {
            const int client = accept(m_listenFd, nullptr, nullptr);
            if (client >= 0) {
                noDelay(client);
                const int server = connectTo(m_host, m_port);
                if (server < 0)
                    close(client);
                else
                    links.push_back({client, server, {}, {}, true, false});
            }
        }
        const qint64 now = clock.elapsed();
        for (std::size_t i = 0; i < links.size() && 1 + 2 * i + 1 < fds.size(); ++i) {
            Link &link = links[i];
            const pollfd &fromClient = fds[1 + 2 * i];
            const pollfd &fromServer = fds[2 + 2 * i];
            if (fromClient.revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = recv(link.client, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    link.closing = true;
                } else {
                    if (link.serverSpokeLast)
                        ++m_roundTrips;
                    link.serverSpokeLast = false;
                    link.toServer.push_back({now + m_delayMs, QByteArray(buffer, n)});
                }
            }
            if (fromServer.revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = recv(link.server, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    link.closing = true;
                } else {
                    link.serverSpokeLast = true;
                    link.toClient.push_back({now + m_delayMs, QByteArray(buffer, n)});
                }
            }
        }
        // Deliver what is due; a link closes once nothing is left in flight.
        const qint64 later = clock.elapsed();
        for (Link &link : links) {
            while (!link.toServer.empty() && link.toServer.front().due <= later) {
                if (!sendAll(link.server, link.toServer.front().bytes))
                    link.closing = true;
                link.toServer.pop_front();
            }
            while (!link.toClient.empty() && link.toClient.front().due <= later) {
                if (!sendAll(link.client, link.toClient.front().bytes))
                    link.closing = true;
                link.toClient.pop_front();
            }
        }
        for (auto it = links.begin(); it != links.end();) {
            if (it->closing && it->toServer.empty() && it->toClient.empty()) {
                close(it->client);
                close(it->server);
                it = links.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const Link &link : links) {
        close(link.client);
        close(link.server);
    }
}
