#include "sim/screen/ScreenLine.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A frame left unfinished this long after its last byte will not be finished.
constexpr std::chrono::milliseconds kQuietGap{30};
// While bytes keep being lost, the log hears of it this often.
constexpr std::chrono::seconds kLossLogInterval{1};

} // namespace

ScreenLine::ScreenLine(LineDevice device, int baud, const std::vector<std::uint8_t>& screens,
                       std::uint16_t width, const FaultPlan& faults)
    : m_device(std::move(device)), m_byteTime(std::chrono::nanoseconds(10'000'000'000LL / baud)),
      m_epoch(Clock::now()), m_inFaults(faults.seed, faults.corruptBytes, faults.dropBytes),
      m_outFaults(faults.seed + 1, faults.corruptBytes, faults.dropBytes), m_inLast(m_epoch),
      m_outLast(m_epoch) {
    for (const std::uint8_t screen : screens)
        m_engines.push_back(std::make_unique<ScreenEngine>(screen, width, faults));
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

ScreenLine::~ScreenLine() {
    Stop();
    CloseLineDevice(m_device);
    if (m_wake >= 0)
        ::close(m_wake);
}

void ScreenLine::SetLog(std::function<void(const QJsonObject&)> log) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log = std::move(log);
    std::vector<int> numbers;
    for (const auto& engine : m_engines)
        numbers.push_back(engine->State().number);
    for (std::size_t k = 0; k < m_engines.size(); ++k)
        m_engines[k]->onLog = [this, k, numbers](const QJsonObject& entry) {
            // A frame for another screen is that screen's to log, or the first screen's.
            if (entry["outcome"] == QLatin1String("other-screen") &&
                (k > 0 || std::find(numbers.begin(), numbers.end(), entry["screen"].toInt()) !=
                              numbers.end()))
                return;
            if (m_log)
                m_log(entry);
        };
}

void ScreenLine::Start() {
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Run(); });
}

void ScreenLine::Stop() {
    m_stop = true;
    Wake();
    if (m_thread.joinable())
        m_thread.join();
}

void ScreenLine::HangUp() {
    m_hangUp = true;
    Wake();
}

void ScreenLine::Wake() {
    if (m_wake >= 0) {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(m_wake, &one, sizeof one);
    }
}

ScreenLine::Millis ScreenLine::Now() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_epoch).count();
}

void ScreenLine::Queue(std::deque<Timed>& queue, Clock::time_point& last, const std::uint8_t* bytes,
                       std::size_t size, Clock::time_point from) {
    for (std::size_t i = 0; i < size; ++i) {
        last = std::max(last, from) + m_byteTime;
        queue.push_back(Timed{bytes[i], last});
    }
}

void ScreenLine::Receive(const frame::Bytes& bytes) {
    const Clock::time_point now = Clock::now();
    const std::size_t room = kBufferBytes - m_in.size();
    const std::size_t taken = std::min(room, bytes.size());
    Queue(m_in, m_inLast, bytes.data(), taken, now);
    m_buffered = m_in.size();
    m_bytesLost += bytes.size() - taken;
    NoteLost(m_inLoss, bytes.size() - taken, now);
}

void ScreenLine::LoseReceived(std::size_t bytes) {
    m_lostBeforeLine += bytes;
    Wake();
}

void ScreenLine::Transmit(const frame::Bytes& bytes, Clock::time_point from) {
    // An answer goes out whole or not at all: half an answer would only look like damage.
    if (m_out.size() + bytes.size() > kBufferBytes) {
        NoteLost(m_outLoss, bytes.size(), Clock::now());
        return;
    }
    Queue(m_out, m_outLast, bytes.data(), bytes.size(), from);
    // It reaches the other end whole, when its last byte has crossed: written byte by byte, a
    // pass of this thread that came late would open a gap inside it that no line has, and the
    // control would take the answer for one cut short.
    for (auto it = m_out.end() - static_cast<std::ptrdiff_t>(bytes.size()); it != m_out.end(); ++it)
        it->due = m_outLast;
}

void ScreenLine::NoteLost(Loss& loss, std::size_t lost, Clock::time_point now) {
    if (lost == 0)
        return;
    loss.unlogged += lost;
    const bool begins = !loss.lasting;
    loss.lasting = true;
    if (begins || now - loss.logged >= kLossLogInterval)
        LogLoss(loss, now);
}

void ScreenLine::TickLoss(Loss& loss, bool drained, Clock::time_point now) {
    if (!loss.lasting)
        return;
    if (drained)
        loss.lasting = false;
    if (loss.unlogged > 0 && (drained || now - loss.logged >= kLossLogInterval))
        LogLoss(loss, now);
}

std::optional<Clock::time_point> ScreenLine::NextLossLine(const Loss& loss) const {
    if (!loss.lasting || loss.unlogged == 0)
        return std::nullopt;
    return loss.logged + kLossLogInterval;
}

void ScreenLine::LogLoss(Loss& loss, Clock::time_point now) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_log)
        m_log({{"event", "overrun"},
               {"t", static_cast<qint64>(Now())},
               {"buffer", loss.buffer},
               {"lost", static_cast<qint64>(loss.unlogged)}});
    loss.unlogged = 0;
    loss.logged = now;
}

void ScreenLine::Close() {
    if (m_onClose)
        m_onClose();
    CloseLineDevice(m_device);
    m_closed = true;
}

void ScreenLine::Run() {
    std::uint8_t buffer[4096];
    while (!m_stop && !m_closed) {
        const Clock::time_point now = Clock::now();
        if (const std::uint64_t lost = m_lostBeforeLine.exchange(0)) {
            m_bytesIn += lost;
            m_bytesLost += lost;
            NoteLost(m_inLoss, static_cast<std::size_t>(lost), now);
        }

        // Bytes that have crossed the line by now reach the engine. The screen heard them when
        // the last had crossed, or, for a frame left unfinished, when the line had been quiet
        // long enough: its answer is timed from then, not from when this thread came round.
        frame::Bytes arrived;
        Clock::time_point heard = m_inLast + kQuietGap;
        while (!m_in.empty() && m_in.front().due <= now) {
            heard = m_in.front().due;
            arrived.push_back(m_in.front().byte);
            m_in.pop_front();
        }
        m_buffered = m_in.size();
        std::vector<ScreenEngine::Reply> replies;
        bool hangUp = false;
        Millis ms = 0;
        if (!arrived.empty() || (!m_quietHandled && m_in.empty() && now - m_inLast >= kQuietGap)) {
            std::lock_guard<std::mutex> lock(m_mutex);
            ms = Now();
            if (!arrived.empty() && m_tap)
                m_tap(Way::ToScreen, arrived);
            for (const auto& engine : m_engines) {
                std::vector<ScreenEngine::Reply> answered =
                    arrived.empty() ? engine->LineQuiet(ms)
                                    : engine->Receive(arrived.data(), arrived.size(), ms);
                replies.insert(replies.end(), answered.begin(), answered.end());
                hangUp = hangUp || engine->WantsHangUp();
            }
            m_quietHandled = arrived.empty();
        }
        for (const ScreenEngine::Reply& reply : replies) {
            const frame::Bytes damaged = m_outFaults.Apply(reply.bytes.data(), reply.bytes.size());
            if (m_tap)
                m_tap(Way::ToControl, damaged);
            // A reply's delay counts from when the frame was heard; the engine's clock, whole
            // milliseconds, would start an answer due at once up to a byte's time early.
            Transmit(damaged, heard + std::chrono::milliseconds(reply.notBefore - ms));
        }

        // Answers go out once they have crossed the line whole.
        frame::Bytes leaving;
        while (!m_out.empty() && m_out.front().due <= now) {
            leaving.push_back(m_out.front().byte);
            m_out.pop_front();
        }
        if (!leaving.empty()) {
            // A full buffer (nobody reading the other end) loses the bytes, as a line would.
            ssize_t written = ::write(m_device.fd, leaving.data(), leaving.size());
            if (written > 0)
                m_bytesOut += static_cast<std::uint64_t>(written);
        }
        TickLoss(m_inLoss, m_in.empty(), now);
        TickLoss(m_outLoss, m_out.empty(), now);
        if (hangUp || m_hangUp) {
            Close();
            break;
        }

        // Sleep until the next byte is due, input comes, or Stop.
        Clock::time_point wakeAt = now + std::chrono::milliseconds(200);
        if (!m_in.empty())
            wakeAt = std::min(wakeAt, m_in.front().due);
        if (!m_out.empty())
            wakeAt = std::min(wakeAt, m_out.front().due);
        if (!m_quietHandled && m_in.empty())
            wakeAt = std::min(wakeAt, m_inLast + kQuietGap);
        for (const Loss* loss : {&m_inLoss, &m_outLoss})
            if (const std::optional<Clock::time_point> line = NextLossLine(*loss))
                wakeAt = std::min(wakeAt, *line);
        const auto wait = std::max(Clock::duration::zero(), wakeAt - Clock::now());
        timespec ts{static_cast<time_t>(wait / std::chrono::seconds(1)),
                    static_cast<long>((wait % std::chrono::seconds(1)).count())};
        pollfd fds[2] = {{m_device.fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (ppoll(fds, 2, &ts, nullptr) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            ssize_t n = ::read(m_device.fd, buffer, sizeof buffer);
            if (n > 0) {
                m_bytesIn += static_cast<std::uint64_t>(n);
                Receive(m_inFaults.Apply(buffer, static_cast<std::size_t>(n)));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                Close(); // the device went away
            }
        } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            Close();
        }
    }
}
