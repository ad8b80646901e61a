#include "support/pulse_audio_proxy.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr qsizetype bufferLimit = 4 * 1024 * 1024;

sockaddr_un unixAddress(const QByteArray &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
    return address;
}

// One client: held until `due`, then joined to its own connection to the server.
struct Link
{
    int client = -1;
    int server = -1;
    Clock::time_point due;
    QByteArray toServer;
    QByteArray toClient;
    bool closed = false;

    ~Link()
    {
        if (client >= 0)
            ::close(client);
        if (server >= 0)
            ::close(server);
    }
};

// Moves what the socket has to read into the buffer; false when the socket is done.
bool readInto(int fd, QByteArray &buffer)
{
    char chunk[65536];
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got > 0) {
        buffer.append(chunk, qsizetype(got));
        return true;
    }
    return got < 0 && (errno == EAGAIN || errno == EINTR);
}

// Writes what it can of the buffer; false when the socket is done.
bool writeFrom(int fd, QByteArray &buffer)
{
    const ssize_t wrote = ::send(fd, buffer.constData(), size_t(buffer.size()), MSG_NOSIGNAL);
    if (wrote > 0) {
        buffer.remove(0, qsizetype(wrote));
        return true;
    }
    return wrote < 0 && (errno == EAGAIN || errno == EINTR);
}

} // namespace

PulseAudioProxy::PulseAudioProxy(QString server, std::chrono::milliseconds hold)
    : m_server(std::move(server))
    , m_holdMs(hold.count())
{}

PulseAudioProxy::~PulseAudioProxy()
{
    stop();
}

QString PulseAudioProxy::address() const
{
    return QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("proxy"));
}

bool PulseAudioProxy::start()
{
    if (!m_dir.isValid() || !m_server.startsWith(QLatin1String("unix:")))
        return false;
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const sockaddr_un local = unixAddress(m_dir.filePath(QStringLiteral("proxy")).toUtf8());
    if (m_listener < 0
        || ::bind(m_listener, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0
        || ::listen(m_listener, 64) != 0 || ::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    const QString config = m_dir.filePath(QStringLiteral("client.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)
        || file.write("enable-shm = no\nenable-memfd = no\nautospawn = no\n") < 0) {
        return false;
    }
    file.close();
    m_thread = std::thread([this] { run(); });
    if (qEnvironmentVariableIsSet("PULSE_SERVER"))
        m_previousServer = qgetenv("PULSE_SERVER");
    if (qEnvironmentVariableIsSet("PULSE_CLIENTCONFIG"))
        m_previousConfig = qgetenv("PULSE_CLIENTCONFIG");
    qputenv("PULSE_SERVER", address().toUtf8());
    qputenv("PULSE_CLIENTCONFIG", config.toUtf8());
    m_serverSet = true;
    return true;
}

void PulseAudioProxy::stop()
{
    if (m_serverSet) {
        if (m_previousServer)
            qputenv("PULSE_SERVER", *m_previousServer);
        else
            qunsetenv("PULSE_SERVER");
        if (m_previousConfig)
            qputenv("PULSE_CLIENTCONFIG", *m_previousConfig);
        else
            qunsetenv("PULSE_CLIENTCONFIG");
        m_serverSet = false;
    }
    if (m_thread.joinable()) {
        m_stopping = true;
        const char wake = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &wake, 1);
        m_thread.join();
    }
    for (int *fd : {&m_listener, &m_wake[0], &m_wake[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void PulseAudioProxy::release()
{
    ++m_releases;
    const char wake = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &wake, 1);
}

void PulseAudioProxy::run()
{
    const sockaddr_un serverAddress = unixAddress(m_server.mid(5).toUtf8());
    std::vector<std::unique_ptr<Link>> links;
    int released = 0;
    while (!m_stopping) {
        // Joins the held connections whose time has come, or all of them once released.
        const Clock::time_point now = Clock::now();
        if (const int releases = m_releases; releases != released) {
            released = releases;
            for (const auto &link : links)
                link->due = std::min(link->due, now);
        }
        std::optional<Clock::time_point> nextDue;
        for (const auto &link : links) {
            if (link->server >= 0 || link->closed)
                continue;
            if (link->due > now) {
                nextDue = nextDue ? std::min(*nextDue, link->due) : link->due;
                continue;
            }
            link->server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (link->server < 0
                || ::connect(link->server, reinterpret_cast<const sockaddr *>(&serverAddress),
                             sizeof serverAddress)
                       != 0) {
                link->closed = true;
                continue;
            }
            ::fcntl(link->server, F_SETFL, ::fcntl(link->server, F_GETFL) | O_NONBLOCK);
        }
        std::erase_if(links, [](const std::unique_ptr<Link> &link) {
            return link->closed && link->toClient.isEmpty();
        });

        std::vector<pollfd> fds = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        for (const auto &link : links) {
            // A held client is not read: its requests wait, as they would on a wedged server.
            const bool joined = link->server >= 0;
            short clientEvents = 0;
            if (joined && !link->closed && link->toServer.size() < bufferLimit)
                clientEvents |= POLLIN;
            if (!link->toClient.isEmpty())
                clientEvents |= POLLOUT;
            fds.push_back({link->client, clientEvents, 0});
            short serverEvents = 0;
            if (joined && !link->closed && link->toClient.size() < bufferLimit)
                serverEvents |= POLLIN;
            if (joined && !link->toServer.isEmpty())
                serverEvents |= POLLOUT;
            fds.push_back({joined ? link->server : -1, serverEvents, 0});
        }
        int timeout = 1000;
        if (nextDue) {
            timeout =
                int(std::chrono::duration_cast<std::chrono::milliseconds>(*nextDue - now).count())
                + 1;
        }
        if (::poll(fds.data(), nfds_t(fds.size()), timeout) < 0 && errno != EINTR)
            break;
        if (fds[1].revents & POLLIN) {
            char drained[64];
            [[maybe_unused]] const ssize_t got = ::read(m_wake[0], drained, sizeof drained);
        }
        if (fds[0].revents & POLLIN) {
            for (;;) {
                const int client =
                    ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (client < 0)
                    break;
                auto link = std::make_unique<Link>();
                link->client = client;
                link->due = Clock::now() + std::chrono::milliseconds(m_holdMs.load());
                links.push_back(std::move(link));
                ++m_connections;
            }
        }
        for (size_t i = 0; i < links.size() && 2 + 2 * i + 1 < fds.size(); ++i) {
            Link &link = *links[i];
            const pollfd &client = fds[2 + 2 * i];
            const pollfd &server = fds[2 + 2 * i + 1];
            bool alive = true;
            if (client.revents & POLLIN)
                alive = readInto(link.client, link.toServer) && alive;
            if (server.revents & POLLIN)
                alive = readInto(link.server, link.toClient) && alive;
            if (client.revents & POLLOUT)
                alive = writeFrom(link.client, link.toClient) && alive;
            if (server.revents & POLLOUT)
                alive = writeFrom(link.server, link.toServer) && alive;
            if ((client.revents | server.revents) & (POLLERR | POLLNVAL))
                alive = false;
            if ((client.revents & POLLHUP) && !(client.revents & POLLIN))
                alive = false;
            if ((server.revents & POLLHUP) && !(server.revents & POLLIN))
                alive = false;
            if (!alive) {
                link.closed = true;
                link.toClient.clear();
            }
        }
    }
}
