#pragma once

#include <chrono>
#include <cstdint>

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

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

// True once something accepts connections on 127.0.0.1:`port`, trying until `limit`.
bool WaitUntilListening(std::uint16_t port, std::chrono::milliseconds limit);
