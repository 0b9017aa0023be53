/*
 * Passes bytes between one client and a target port, delaying them on the way, in a poll loop on a
 * single thread. Run accepts a client, connects to the target and reads from both sockets; Hold
 * queues each read with the time it is due, and a later pass of the loop sends it. The sockets and
 * queues belong to that thread alone, and other threads steer it through atomics.
 */
#include "support/TcpRelay.h"

#include "support/Loopback.h"

#include <algorithm>
#include <deque>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using Clock = std::chrono::steady_clock;

TcpRelay::TcpRelay(std::uint16_t target, std::chrono::milliseconds delay)
    : m_target(target), m_delay(delay) {
    m_listener = ListenOnLoopback(m_port);
    if (m_listener < 0)
        return;
    // If this fails, poll ignores the negative descriptor and the loop still sees m_stop within
    // its 100 ms timeout.
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_thread = std::thread([this] { Run(); });
}

TcpRelay::~TcpRelay() {
    // The flag is set before the wake-up, so the woken loop sees it. The descriptors are closed
    // only after the join, as Run polls them until it ends.
    m_stop = true;
    if (m_wake >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(m_wake, &one, sizeof one);
    }
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : {m_listener, m_wake})
        if (fd >= 0)
            ::close(fd);
}

// Both ways share the same two sockets, so closing those of `up` closes all; bytes still held are
// dropped.
void TcpRelay::CloseBoth(Way& up, Way& down) {
    for (int fd : {up.from, up.to})
        if (fd >= 0)
            ::close(fd);
    up = Way{};
    down = Way{};
}

void TcpRelay::Hold(Way& way, const char* bytes, std::size_t size, int splitMs) {
    const Clock::time_point due = Clock::now() + m_delay;
    // With a split of 50 ms, a 10-byte read becomes 1 byte due after the delay and 9 bytes due 50
    // ms later. A single byte has no second piece.
    const std::size_t first = splitMs > 0 ? 1 : size;
    way.held.push_back({due, std::vector<char>(bytes, bytes + first)});
    if (first < size)
        way.held.push_back({due + std::chrono::milliseconds(splitMs),
                            std::vector<char>(bytes + first, bytes + size)});
}

void TcpRelay::Run() {
    Way up;   // client -> target
    Way down; // target -> client
    while (!m_stop) {
        const Clock::time_point now = Clock::now();
        bool closed = false;
        if (!m_stalled) {
            for (Way* way : {&up, &down}) {
                // Only the front is looked at, so bytes keep their order even when a later read is
                // due before the rest of a split one.
                while (!way->held.empty() && way->held.front().due <= now) {
                    const std::vector<char>& bytes = way->held.front().bytes;
                    if (::send(way->to, bytes.data(), bytes.size(), MSG_NOSIGNAL) !=
                        static_cast<ssize_t>(bytes.size()))
                        closed = true;
                    way->held.pop_front();
                }
            }
        }
        // The wait shrinks to the nearest due time: 29.5 ms for one way and 12.4 ms for the other
        // give 30, then 13. Rounding up keeps poll from waking just too early and spinning.
        int timeoutMs = 100;
        for (const Way* way : {&up, &down})
            if (!m_stalled && !way->held.empty())
                timeoutMs = static_cast<int>(std::clamp<long long>(
                    std::chrono::ceil<std::chrono::milliseconds>(way->held.front().due - now)
                        .count(),
                    0, timeoutMs));

        pollfd fds[4] = {{m_listener, POLLIN, 0},
                         {m_wake, POLLIN, 0},
                         {up.from, POLLIN, 0},
                         {down.from, POLLIN, 0}};
        const nfds_t count = up.from >= 0 ? 4 : 2;
        if (::poll(fds, count, timeoutMs) < 0)
            continue;
        if (fds[0].revents & POLLIN) {
            CloseBoth(up, down);
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = client >= 0 ? ConnectToLoopback(m_target) : -1;
            if (client >= 0 && server >= 0) {
                up.from = down.to = client;
                up.to = down.from = server;
            } else {
                for (int fd : {client, server})
                    if (fd >= 0)
                        ::close(fd);
            }
            // The other poll results belong to the pair just closed, so they must not be used.
            continue;
        }
        for (int i = 2; i < static_cast<int>(count); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            Way& way = i == 2 ? up : down;
            char buffer[4096];
            // Reading goes on during a stall, with the bytes dropped, so that a side that closes
            // is still noticed.
            const ssize_t n = ::recv(way.from, buffer, sizeof buffer, 0);
            if (n <= 0)
                closed = true;
            else if (!m_stalled)
                Hold(way, buffer, static_cast<std::size_t>(n),
                     &way == &down ? m_splitMs.load() : 0);
        }
        if (closed)
            CloseBoth(up, down);
    }
    CloseBoth(up, down);
}
