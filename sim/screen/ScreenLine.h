#pragma once

#include "sim/screen/FaultPlan.h"
#include "sim/screen/LineDevice.h"
#include "sim/screen/ScreenEngine.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Runs screen engines on a line in a thread of its own: reads what the editor sends, hands
// it to every engine at the pace of the line speed (10 bits a byte: 8 data bits, start and
// stop), and sends the engine's answers at that pace too: each is timed from when its frame
// was heard and written whole once it has crossed, however late the thread comes round. Puts
// the fault plan's byte faults on both directions and carries out its hang-up.
// Each direction has a buffer of fixed size, as a screen's controller has: bytes that come
// faster than the line carries them fill it, and what comes while it is full is lost (an
// overrun), so that memory stays flat and the screen hears the next frame soon after a flood.
// Several engines on one line are screens on one bus: each hears every frame and answers only
// those addressed to its own number, so their answers never meet on the line.
class ScreenLine {
public:
    using Millis = ScreenEngine::Millis;
    // Bytes each direction's buffer holds: more than the largest frame, and little enough to
    // cross a 9600-baud line in about a quarter of a second.
    static constexpr std::size_t kBufferBytes = 256;

    // Takes over `device`; one engine for each of `screens`, their numbers all different.
    ScreenLine(LineDevice device, int baud, const std::vector<std::uint8_t>& screens,
               std::uint16_t width, const FaultPlan& faults = {});
    ScreenLine(LineDevice device, int baud, std::uint8_t screen, std::uint16_t width,
               const FaultPlan& faults = {})
        : ScreenLine(std::move(device), baud, std::vector<std::uint8_t>{screen}, width, faults) {}
    ~ScreenLine();
    ScreenLine(const ScreenLine&) = delete;
    ScreenLine& operator=(const ScreenLine&) = delete;

    // Sets the log before Start; it is called with the engines locked. A frame is logged once
    // on a bus: by the screen it is for, or by the first screen when none is.
    void SetLog(std::function<void(const QJsonObject&)> log);
    // Which way bytes cross the line.
    enum class Way { ToScreen, ToControl };
    // Sets before Start a tap on the line's thread that sees the bytes as they reach the
    // engine and as its answers leave, after the line's faults: what each side really gets.
    void SetTap(std::function<void(Way, const frame::Bytes&)> tap) { m_tap = std::move(tap); }
    // Sets before Start what happens on the line's thread just before the line closes by
    // itself (the hang-up fault, HangUp, the device gone): a link to the line is taken away
    // there, so that its name leads nowhere, as a pulled adapter's does.
    void SetOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }
    void Start();
    void Stop();
    // Closes the line as a pulled adapter would; Closed() tells when it is done.
    void HangUp();
    // Bytes that came for the line and were lost before reaching it (the terminal did not
    // take what a TCP bridge handed it): received, and lost as the full receive buffer loses
    // them. Any thread may call it.
    void LoseReceived(std::size_t bytes);

    const std::string& Path() const { return m_device.path; }
    // True once the line is closed: by the hang-up fault, or the device went away.
    bool Closed() const { return m_closed; }
    std::uint64_t BytesReceived() const { return m_bytesIn; }
    std::uint64_t BytesSent() const { return m_bytesOut; }
    // Bytes received that the full receive buffer lost.
    std::uint64_t BytesLost() const { return m_bytesLost; }
    // Bytes in the receive buffer: received, not yet across the line.
    std::size_t Buffered() const { return m_buffered; }

    // Milliseconds since the line was made: the engine's clock.
    Millis Now() const;

    // How many screens the line has, and the engine of screen `index` (in the order given).
    std::size_t Screens() const { return m_engines.size(); }
    // Runs `f` on an engine with the line held still: the first, or that of screen `index`.
    template <typename F> auto WithEngine(F&& f) { return WithEngine(0, std::forward<F>(f)); }
    template <typename F> auto WithEngine(std::size_t index, F&& f) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(*m_engines.at(index));
    }

private:
    struct Timed {
        std::uint8_t byte;
        // When the byte has crossed the line; an answer's bytes, when the whole answer has.
        std::chrono::steady_clock::time_point due;
    };

    void Run();
    // Puts `size` bytes behind those still crossing the line; they must fit the buffer.
    void Queue(std::deque<Timed>& queue, std::chrono::steady_clock::time_point& last,
               const std::uint8_t* bytes, std::size_t size,
               std::chrono::steady_clock::time_point from);
    void Receive(const frame::Bytes& bytes);
    void Transmit(const frame::Bytes& bytes, std::chrono::steady_clock::time_point from);
    // Counts bytes lost to a full buffer; the log hears of it when the loss begins, once a
    // second while it lasts and when it ends, so that a flood does not flood the log too. A
    // loss lasts until its buffer has emptied: everything that came since has crossed.
    struct Loss {
        const char* buffer; // as the log names it
        std::uint64_t unlogged = 0;
        std::chrono::steady_clock::time_point logged; // when the log last heard of it
        bool lasting = false;
    };
    void NoteLost(Loss& loss, std::size_t lost, std::chrono::steady_clock::time_point now);
    // The loss's lines that are due without a byte lost: once a second, and at its end.
    void TickLoss(Loss& loss, bool drained, std::chrono::steady_clock::time_point now);
    void LogLoss(Loss& loss, std::chrono::steady_clock::time_point now);
    // When TickLoss has a line to write next, if a loss lasts.
    std::optional<std::chrono::steady_clock::time_point> NextLossLine(const Loss& loss) const;
    void Close();
    void Wake();

    LineDevice m_device;
    std::chrono::nanoseconds m_byteTime;
    std::chrono::steady_clock::time_point m_epoch;
    ByteFaults m_inFaults;
    ByteFaults m_outFaults;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<ScreenEngine>> m_engines;
    std::function<void(const QJsonObject&)> m_log;
    std::function<void(Way, const frame::Bytes&)> m_tap;
    std::function<void()> m_onClose;

    std::deque<Timed> m_in;
    std::deque<Timed> m_out;
    std::chrono::steady_clock::time_point m_inLast;
    std::chrono::steady_clock::time_point m_outLast;
    bool m_quietHandled = true;
    Loss m_inLoss{"receive", 0, {}, false};
    Loss m_outLoss{"transmit", 0, {}, false};

    int m_wake = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_hangUp{false};
    std::atomic<bool> m_closed{false};
    std::atomic<std::uint64_t> m_bytesIn{0};
    std::atomic<std::uint64_t> m_bytesOut{0};
    std::atomic<std::uint64_t> m_bytesLost{0};
    std::atomic<std::uint64_t> m_lostBeforeLine{0}; // LoseReceived's, not yet counted
    std::atomic<std::size_t> m_buffered{0};
};
