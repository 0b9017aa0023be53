#pragma once

#include "sim/FaultPlan.h"
#include "sim/LineDevice.h"
#include "sim/ScreenEngine.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

// Runs a screen engine on a line in a thread of its own: reads what the editor sends, hands
// it to the engine at the pace of the line speed (10 bits a byte: 8 data bits, start and
// stop), and sends the engine's answers at that pace too. Puts the fault plan's byte faults
// on both directions and carries out its hang-up.
class ScreenLine {
public:
    using Millis = ScreenEngine::Millis;

    // Takes over `device`.
    ScreenLine(LineDevice device, int baud, std::uint8_t screen, std::uint16_t width,
               const FaultPlan& faults = {});
    ~ScreenLine();
    ScreenLine(const ScreenLine&) = delete;
    ScreenLine& operator=(const ScreenLine&) = delete;

    // Sets the log before Start; it is called with the engine locked.
    void SetLog(std::function<void(const QJsonObject&)> log);
    // Which way bytes cross the line.
    enum class Way { ToScreen, ToControl };
    // Sets before Start a tap on the line's thread that sees the bytes as they reach the
    // engine and as its answers leave, after the line's faults: what each side really gets.
    void SetTap(std::function<void(Way, const frame::Bytes&)> tap) { m_tap = std::move(tap); }
    void Start();
    void Stop();
    // Closes the line as a pulled adapter would; Closed() tells when it is done.
    void HangUp();

    const std::string& Path() const { return m_device.path; }
    // True once the line is closed: by the hang-up fault, or the device went away.
    bool Closed() const { return m_closed; }
    std::uint64_t BytesReceived() const { return m_bytesIn; }
    std::uint64_t BytesSent() const { return m_bytesOut; }

    // Milliseconds since the line was made: the engine's clock.
    Millis Now() const;

    // Runs `f` on the engine with the line held still.
    template <typename F> auto WithEngine(F&& f) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(m_engine);
    }

private:
    struct Timed {
        std::uint8_t byte;
        std::chrono::steady_clock::time_point due; // when the byte has crossed the line
    };

    void Run();
    void Queue(std::deque<Timed>& queue, std::chrono::steady_clock::time_point& last,
               const frame::Bytes& bytes, std::chrono::steady_clock::time_point from);
    void Close();
    void Wake();

    LineDevice m_device;
    std::chrono::nanoseconds m_byteTime;
    std::chrono::steady_clock::time_point m_epoch;
    ByteFaults m_inFaults;
    ByteFaults m_outFaults;
    std::mutex m_mutex;
    ScreenEngine m_engine;
    std::function<void(Way, const frame::Bytes&)> m_tap;

    std::deque<Timed> m_in;
    std::deque<Timed> m_out;
    std::chrono::steady_clock::time_point m_inLast;
    std::chrono::steady_clock::time_point m_outLast;
    bool m_quietHandled = true;

    int m_wake = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_hangUp{false};
    std::atomic<bool> m_closed{false};
    std::atomic<std::uint64_t> m_bytesIn{0};
    std::atomic<std::uint64_t> m_bytesOut{0};
};
