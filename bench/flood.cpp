// The simulated screen flooded over its pseudo-terminal: 10 MB of noise, then a minute of valid
// frames written as fast as the line takes them. Measures the process's resident memory while
// each flood lasts and, once it stops, how long the screen takes to answer the next call of the
// real control. Prints rows of the table in docs/benchmarks.md.
#include "BenchLine.h"
#include "BenchTiming.h"

#include "comm/protocol/Requests.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr int kBaud = 9600;
constexpr double kFlatMiB = 1.0;       // memory growth that still counts as flat
constexpr qint64 kAnswerGoalMs = 1000; // the next frame after a flood
constexpr auto kFrameFlood = 60s;      // valid frames at full speed

double ResidentMiB() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

struct FloodResult {
    double before = 0, peak = 0; // resident MiB
    std::uint64_t written = 0;
    std::uint64_t lost = 0;
    qint64 answerMs = -1; // -1: no answer
};

// Writes `next()`'s bytes to the line from a second writer until `more()` says stop, measuring
// memory meanwhile; then times a ResetScreen through the control.
template <typename Next, typename More>
FloodResult Flood(ScreenLine& line, SerialControl& control, Next next, More more) {
    FloodResult r;
    r.before = r.peak = ResidentMiB();
    const std::uint64_t lostBefore = line.BytesLost();
    const int writer = ::open(line.Path().c_str(), O_WRONLY | O_NOCTTY);
    if (writer < 0)
        return r;
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        while (more(r.written)) {
            const frame::Bytes& chunk = next();
            const ssize_t n = ::write(writer, chunk.data(), chunk.size());
            if (n <= 0)
                break;
            r.written += static_cast<std::uint64_t>(n);
        }
        flooding = false;
    });
    while (flooding) {
        r.peak = std::max(r.peak, ResidentMiB());
        std::this_thread::sleep_for(10ms);
    }
    flood.join();
    ::close(writer);
    r.lost = line.BytesLost() - lostBefore;

    QElapsedTimer answer;
    answer.start();
    if (control.OpenPort(1) && control.ResetScreen(0))
        r.answerMs = answer.elapsed();
    control.ClosePort();
    return r;
}

void Report(const char* what, const FloodResult& r) {
    char what1[160], measured[96], baseline[96], what2[160];
    std::snprintf(what1, sizeof what1, "%s: memory growth while it lasts", what);
    std::snprintf(measured, sizeof measured, "%.2f MiB (%.1f MB written, %.1f MB lost)",
                  r.peak - r.before, static_cast<double>(r.written) / 1e6,
                  static_cast<double>(r.lost) / 1e6);
    std::snprintf(baseline, sizeof baseline, "%.1f MiB resident before", r.before);
    char goal[64];
    std::snprintf(goal, sizeof goal, "flat: under %.0f MiB", kFlatMiB);
    Row(what1, measured, baseline, goal, r.peak - r.before < kFlatMiB);

    std::snprintf(what2, sizeof what2, "%s: next call answered after it stops", what);
    if (r.answerMs >= 0)
        std::snprintf(measured, sizeof measured, "%lld ms", static_cast<long long>(r.answerMs));
    else
        std::snprintf(measured, sizeof measured, "no answer");
    std::snprintf(baseline, sizeof baseline, "%zu-byte receive buffer: %zu ms of line",
                  ScreenLine::kBufferBytes, ScreenLine::kBufferBytes * 10 * 1000 / kBaud);
    Row(what2, measured, baseline, "within about 1 s at 9600 baud",
        r.answerMs >= 0 && r.answerMs <= kAnswerGoalMs);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    BenchLine bench(kBaud);
    if (!bench.line)
        return 1;
    ScreenLine& line = *bench.line;
    SerialControl& control = *bench.control;
    // Once before the floods, so that what is made once (the port, its buffers) is not counted.
    if (!control.OpenPort(1) || !control.ResetScreen(0)) {
        std::fprintf(stderr, "the screen does not answer: %s\n", control.LastError().c_str());
        return 1;
    }
    control.ClosePort();

    std::mt19937 random(1);
    frame::Bytes noise(64 * 1024);
    const FloodResult noisy = Flood(
        line, control,
        [&]() -> const frame::Bytes& {
            for (std::uint8_t& byte : noise)
                byte = static_cast<std::uint8_t>(random());
            return noise;
        },
        [](std::uint64_t written) { return written < 10'000'000; });

    frame::Bytes frames;
    for (int k = 0; frames.size() < 64 * 1024; ++k) {
        frame::Frame f = requests::Parameter(frame::kSendScreenNumber, 0);
        f.sequence = static_cast<std::uint8_t>(k);
        const frame::Bytes wire = frame::Encode(f);
        frames.insert(frames.end(), wire.begin(), wire.end());
    }
    const auto end = std::chrono::steady_clock::now() + kFrameFlood;
    const FloodResult valid = Flood(
        line, control, [&]() -> const frame::Bytes& { return frames; },
        [&](std::uint64_t) { return std::chrono::steady_clock::now() < end; });

    Report("10 MB of noise to the simulated screen", noisy);
    Report("a minute of valid frames at full speed", valid);
    return noisy.answerMs >= 0 && valid.answerMs >= 0 ? 0 : 2;
}
