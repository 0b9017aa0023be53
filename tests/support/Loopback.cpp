#include "support/Loopback.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A socket bound to 127.0.0.1 on a port the system picks; -1 when none can be made.
int BindAnyPort(std::uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    // Port 0 lets the system choose, so getsockname has to follow bind to learn which port it was.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

int ListenOnLoopback(std::uint16_t& port) {
    const int fd = BindAnyPort(port);
    if (fd >= 0 && ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int ConnectToLoopback(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    if (fd >= 0 &&
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The socket was bound but did not listen, so no old connection keeps the port from being bound
// again once it is closed. Returns 0 when no port could be had.
std::uint16_t FreeLoopbackPort() {
    std::uint16_t port = 0;
    const int fd = BindAnyPort(port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

// Nothing here accepts: the kernel completes connections from the listen queue, so a client
// connects and then hears nothing.
SilentListener::SilentListener() {
    m_fd = ListenOnLoopback(m_port);
}

SilentListener::~SilentListener() {
    Close();
}

void SilentListener::Close() {
    // Leaves -1 behind, so that the destructor after an explicit Close does not close a number
    // that by then belongs to another file.
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}

GreetingServer::GreetingServer(ServerScript script) : m_script(std::move(script)) {
    m_fd = ListenOnLoopback(m_port);
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Started last, because Run uses both descriptors without a lock. If either is missing there
    // is no thread, and the destructor has nothing to join.
    if (m_fd >= 0 && m_wake >= 0)
        m_thread = std::thread([this] { Run(); });
}

GreetingServer::~GreetingServer() {
    if (m_thread.joinable()) {
        // The write wakes poll even when it waits without a limit. The join comes before the
        // descriptors are closed, so the thread cannot poll a number already given to something
        // else.
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    for (int fd : {m_fd, m_wake})
        if (fd >= 0)
            ::close(fd);
}

// Returns all that has come so far, from earlier clients too, so the result may be longer than
// `size`, or shorter when the time runs out. Bytes that came before the call count.
std::string GreetingServer::Received(std::size_t size, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_came.wait_for(lock, limit, [&] { return m_received.size() >= size; });
    return m_received;
}

void GreetingServer::Run() {
    using Clock = std::chrono::steady_clock;
    int client = -1;
    bool answered = false;
    Clock::time_point floodEnd;
    std::string flood;       // whole copies of the script's flood
    std::size_t floodAt = 0; // where the next send goes on from, so no message is cut
    auto drop = [&] {
        if (client >= 0)
            ::close(std::exchange(client, -1));
    };
    for (;;) {
        const bool flooding = client >= 0 && !m_script.flood.empty();
        if (flooding && Clock::now() >= floodEnd) {
            drop();
            continue;
        }
        // Without a client the third entry is left out by the count given to poll. During a flood
        // poll returns after at most 50 ms, so the end of the flood is noticed even when the
        // client reads nothing.
        pollfd fds[3] = {{m_wake, POLLIN, 0},
                         {m_fd, POLLIN, 0},
                         {client, static_cast<short>(POLLIN | (flooding ? POLLOUT : 0)), 0}};
        if (::poll(fds, client >= 0 ? 3 : 2, flooding ? 50 : -1) < 0 || (fds[0].revents & POLLIN))
            break;
        if (fds[1].revents & POLLIN) {
            // A new connection replaces the current one and begins the script again: greeting, one
            // answer, flood from its start.
            drop();
            client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            answered = false;
            floodAt = 0;
            floodEnd = Clock::now() + m_script.floodFor;
            // Whole copies until 64 KiB are reached: a flood of 1000 bytes becomes 66 copies,
            // 66000 bytes. Later clients find it filled already.
            while (flood.size() < 64 * 1024 && !m_script.flood.empty())
                flood += m_script.flood;
            if (client >= 0) [[maybe_unused]]
                ssize_t n = ::send(client, m_script.greeting.data(), m_script.greeting.size(),
                                   MSG_NOSIGNAL);
            // The third entry's events belong to the connection just dropped, so they must not be
            // applied to the new client.
            continue;
        }
        if (client < 0)
            continue;
        // Reading goes before flooding. A hang-up or error comes this way too, and recv then
        // returns 0 or less, which drops the client.
        if (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[512];
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) {
                drop();
                continue;
            }
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_received.append(buffer, static_cast<std::size_t>(n));
            }
            m_came.notify_all();
            // The first bytes of a connection bring the answer, whatever they are; later ones are
            // only recorded.
            if (!answered && !m_script.answer.empty()) {
                answered = true;
                [[maybe_unused]] ssize_t sent =
                    ::send(client, m_script.answer.data(), m_script.answer.size(), MSG_NOSIGNAL);
                if (m_script.closeAfterAnswer)
                    drop();
            }
        } else if (fds[2].revents & POLLOUT) {
            // As much of the flood as the client's buffers take now.
            const ssize_t n =
                ::send(client, flood.data() + floodAt, flood.size() - floodAt, MSG_NOSIGNAL);
            // A send may take only part: after 30000 of 66000 bytes the next goes on at 30000, and
            // at 66000 it wraps to 0. A full buffer leaves the place unchanged.
            if (n > 0)
                floodAt = (floodAt + static_cast<std::size_t>(n)) % flood.size();
        }
    }
    drop();
}

bool ProcessListensOn(long long pid, std::uint16_t port) {
    // The process's sockets by inode, and the system's listening TCP sockets on 127.0.0.1.
    QSet<QByteArray> sockets;
    const QDir fds(QString("/proc/%1/fd").arg(pid));
    // The entries are links such as socket:[4711], which lead to no real file; QDir::System is
    // what lists them.
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files)) {
        char target[64];
        const ssize_t n =
            ::readlink(fds.filePath(fd).toLocal8Bit().constData(), target, sizeof target);
        // readlink adds no closing zero, so the length it returns must be used.
        if (n > 0)
            sockets.insert(QByteArray(target, n));
    }
    QFile table("/proc/net/tcp");
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local =
        "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Places in a line split at blanks, where 0 is the row number. State 0A is a listening
        // socket.
        constexpr int kLocal = 1, kState = 3, kInode = 9;
        if (fields.size() > kInode && fields[kLocal] == local && fields[kState] == "0A" &&
            sockets.contains("socket:[" + fields[kInode] + "]"))
            return true;
    }
    return false;
}

bool WaitUntilListening(std::uint16_t port, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const int fd = ConnectToLoopback(port);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        // Checked after the attempt, so even a limit of zero tries once.
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
