#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

// Ports on 127.0.0.1 for tests: all their network traffic stays on this machine.

// A port nothing listens on at the moment of asking (the system's pick of a free one).
std::uint16_t FreeLoopbackPort();
// A socket listening on a port the system picks, which `port` is set to; -1 when none.
int ListenOnLoopback(std::uint16_t& port);
// A socket connected to `port`; -1 when nothing accepts there.
int ConnectToLoopback(std::uint16_t port);

// A socket listening on 127.0.0.1 that never accepts: the system completes a client's
// connection and nothing is ever read or answered. Closed with the object.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    std::uint16_t Port() const { return m_port; }
    // Stops listening: the connections it never accepted are reset.
    void Close();

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

// What a scripted device server does with each connection it accepts.
struct ServerScript {
    std::string greeting = {}; // sent at once
    // Sent once when the client's first bytes come; with `closeAfterAnswer` the connection
    // is closed right after it, as a server that goes away in the middle of an answer.
    std::string answer = {};
    bool closeAfterAnswer = false;
    // Sent again and again, as fast as the client takes it, for `floodFor` after the
    // greeting; then the connection is closed, so that a client that never stops reading
    // ends too.
    std::string flood = {};
    std::chrono::milliseconds floodFor{0};
};

// A server on 127.0.0.1 that follows a script with every connection, then reads and keeps
// whatever comes until the client closes: a device server that speaks a script. Runs on a
// thread of its own; ends with the object.
class GreetingServer {
public:
    explicit GreetingServer(std::string greeting)
        : GreetingServer(ServerScript{.greeting = std::move(greeting)}) {}
    explicit GreetingServer(ServerScript script);
    ~GreetingServer();
    GreetingServer(const GreetingServer&) = delete;
    GreetingServer& operator=(const GreetingServer&) = delete;
    std::uint16_t Port() const { return m_port; }
    // What the clients sent, once at least `size` bytes of it have come or `limit` passed.
    std::string Received(std::size_t size, std::chrono::milliseconds limit);

private:
    void Run();

    ServerScript m_script;
    int m_fd = -1;
    int m_wake = -1;
    std::uint16_t m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_came;
    std::string m_received;
    std::thread m_thread;
};

// True when process `pid` itself listens on 127.0.0.1:`port`: a server started on a port that
// another took in the meantime does not pass for started.
bool ProcessListensOn(long long pid, std::uint16_t port);

// True once something accepts connections on 127.0.0.1:`port`, trying until `limit`.
bool WaitUntilListening(std::uint16_t port, std::chrono::milliseconds limit);
