/*
 * Turns a host name or literal address into a list of addresses within a time limit. A literal is
 * answered at once; a name goes to a detached thread, and the caller waits on shared state until
 * the result or the deadline comes.
 */
#include "comm/lines/HostLookup.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <thread>

namespace {

// Held by both the caller and the thread through a shared_ptr, so whichever finishes last frees
// it; the mutex guards done and addresses.
struct Lookup {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    QList<QHostAddress> addresses;
};

} // namespace

QList<QHostAddress> SystemResolve(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    QList<QHostAddress> addresses;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0)
        return addresses;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        const QHostAddress address(a->ai_addr);
        if (!address.isNull() && !addresses.contains(address))
            addresses.append(address);
    }
    ::freeaddrinfo(found);
    return addresses;
}

QList<QHostAddress> LookUpHost(const std::string& host, QDeadlineTimer deadline, bool& timedOut,
                               const Resolver& resolve) {
    timedOut = false;
    const QHostAddress literal(QString::fromStdString(host));
    if (!literal.isNull())
        return {literal};
    // The system's resolver cannot be given a time limit: it runs on a thread of its own,
    // which the caller stops waiting for at the deadline.
    auto lookup = std::make_shared<Lookup>();
    // Everything is captured by copy, because the thread may outlive this call and its arguments.
    std::thread([lookup, host, resolve] {
        // Resolved before the mutex is taken, so the caller can still wake at its deadline while
        // the resolver is busy.
        QList<QHostAddress> addresses = resolve(host);
        const std::lock_guard<std::mutex> lock(lookup->mutex);
        lookup->addresses = std::move(addresses);
        lookup->done = true;
        lookup->finished.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(lookup->mutex);
    if (!lookup->finished.wait_for(lock, std::chrono::milliseconds(deadline.remainingTime()),
                                   [&] { return lookup->done; })) {
        timedOut = true;
        return {};
    }
    return lookup->addresses;
}
