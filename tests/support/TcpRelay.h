#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <thread>
#include <vector>

// A relay on 127.0.0.1 in front of another loopback port, as a slow or broken network
// between the editor and a device server would be: each byte reaches the other side
// `delay` after it came, and Stall() makes the link stop carrying anything while both
// connections stay open. A new client replaces the one before it; when one side closes, so
// does the other. Runs on a thread of its own, so that a control blocked in a call is
// answered.
class TcpRelay {
public:
    TcpRelay(std::uint16_t target, std::chrono::milliseconds delay);
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    std::uint16_t Port() const { return m_port; }
    void Stall() { m_stalled = true; }
    // From now on, what the target sends reaches the client in two pieces `gap` apart: its
    // first byte, then the rest, as TCP segments of one answer may come.
    void Split(std::chrono::milliseconds gap) { m_splitMs = static_cast<int>(gap.count()); }

private:
    // Bytes on their way from one socket to the other, each read held until it is due.
    struct Way {
        int from = -1;
        int to = -1;
        struct Held {
            std::chrono::steady_clock::time_point due;
            std::vector<char> bytes;
        };
        std::deque<Held> held;
    };

    void Run();
    void Hold(Way& way, const char* bytes, std::size_t size, int splitMs);
    static void CloseBoth(Way& up, Way& down);

    std::uint16_t m_target;
    std::chrono::milliseconds m_delay;
    int m_listener = -1;
    int m_wake = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stalled{false};
    std::atomic<int> m_splitMs{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
