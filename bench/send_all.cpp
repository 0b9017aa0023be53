// Send all of 222 programs of 20 Chinese characters in mixed colours from the main window: its
// OnSendAll, its own 100 ms ticks and finish sequence, the real serial control, a pseudo-terminal
// and the simulated screen pacing every byte at 9600 baud. Prints a Markdown table for
// docs/benchmarks.md. With --network it runs the same over serial device servers (ser2net on
// loopback, raw and with RFC 2217, and behind a relay that delays each way by 50 ms) beside the
// serial line's run, and prints that table.
#include "BenchFixtures.h"
#include "BenchLine.h"

#include "app/BarScreenDlg.h"
#include "comm/protocol/ProgramImage.h"
#include "res/Strings.h"
#include "support/RecordingControl.h"
#include "support/ScriptedPrompt.h"
#include "support/Ser2Net.h"
#include "support/TcpRelay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kPrograms = CBarScreenDlg::kMaxPrograms;
constexpr int kBaud = 9600;
constexpr std::uint16_t kWidth = 320;
constexpr double kTicksSeconds = kPrograms * CBarScreenDlg::kTickMs / 1000.0;
constexpr double kGoalSeconds = 1.05 * kTicksSeconds;
constexpr int kLimitMs = 180000; // a run that hangs ends the benchmark
constexpr auto kNetworkDelay = std::chrono::milliseconds(50);

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

struct SendAllRun {
    double seconds = 0; // 0: not finished
    qint64 longestCall = 0;
    double bytesPerProgram = 0;
    int sends = 0;
    std::size_t messages = 0;
    bool intact = false;

    bool Sound() const { return seconds > 0 && messages == 0 && sends == kPrograms && intact; }
};

// One Send all from a window whose control is `serial`, with `line`'s screen at the other end.
SendAllRun Measure(SerialControl& serial, ScreenLine& line) {
    // A tap in front of the control measures each SendProgram: its bytes and its time.
    RecordingControl tap;
    tap.forwardTo = &serial;
    QElapsedTimer call;
    std::uint64_t bytesBefore = 0;
    std::uint64_t programBytes = 0;
    SendAllRun result;
    tap.onCall = [&](const std::string& entry) {
        if (StartsWith(entry, "SendProgram(")) {
            bytesBefore = serial.BytesWritten();
            call.start();
        }
    };
    tap.afterCall = [&](const std::string& entry) {
        if (StartsWith(entry, "SendProgram(")) {
            result.longestCall = std::max(result.longestCall, call.elapsed());
            programBytes += serial.BytesWritten() - bytesBefore;
        }
    };

    ScriptedPrompt prompt; // a failure's question is answered No: the run stops
    CBarScreenDlg w(&tap, prompt);
    w.OnInitDialog();
    w.m_nScreenNo = 0;
    w.m_nCommPort = 1;
    w.m_nWidth = kWidth;
    for (int n = 0; n < kPrograms; ++n)
        MakeProgram(w.m_slots[n], n);
    w.RebuildList(0, 1);
    w.show();

    // The run ends when the finish sequence is over and the title is set back.
    char back[sizeof str::kAppTitle + sizeof w.m_szFilePath + 8];
    std::snprintf(back, sizeof back, str::kTitleOpened, str::kAppTitle, w.m_szFilePath);
    const QString backTitle = QString::fromUtf8(back);
    QEventLoop loop;
    QElapsedTimer run;
    QObject::connect(&w, &QWidget::windowTitleChanged, &loop, [&](const QString& title) {
        if (title == backTitle) {
            result.seconds = static_cast<double>(run.elapsed()) / 1000.0;
            loop.quit();
        }
    });
    QTimer::singleShot(kLimitMs, &loop, &QEventLoop::quit);
    // A run that a failure stopped ends the wait too.
    QTimer stopped;
    QObject::connect(&stopped, &QTimer::timeout, &loop, [&] {
        if (w.m_nSendIndex < 0)
            loop.quit();
    });
    stopped.start(CBarScreenDlg::kTickMs);
    run.start();
    w.OnSendAll();
    loop.exec();
    for (const Prompt& p : prompt.shown)
        std::fprintf(stderr, "bench_send_all: %s (%s)\n", p.text.toStdString().c_str(),
                     serial.LastError().c_str());

    result.sends =
        static_cast<int>(std::count_if(tap.log.begin(), tap.log.end(), [](const std::string& e) {
            return StartsWith(e, "SendProgram(");
        }));
    result.messages = prompt.shown.size();
    result.intact = line.WithEngine([&](ScreenEngine& e) {
        for (int n = 0; n < kPrograms; ++n) {
            const ProgramRecord expected = program_image::AsReceived(w.m_slots[n]);
            if (std::memcmp(&e.State().programs[n], &expected, sizeof expected) != 0)
                return false;
        }
        return e.State().count == kPrograms && e.State().width == kWidth;
    });
    result.bytesPerProgram =
        result.sends > 0 ? static_cast<double>(programBytes) / result.sends : 0;
    return result;
}

// The median time of a short call (SendScreenNumber: a 9-byte frame, a 10-byte answer).
double MedianCallMs(SerialControl& serial) {
    constexpr int kCalls = 51;
    std::vector<double> ms;
    if (!serial.OpenPort(1))
        return 0;
    QElapsedTimer call;
    for (int k = 0; k < kCalls; ++k) {
        call.start();
        if (!serial.SendScreenNumber(0))
            return 0;
        ms.push_back(static_cast<double>(call.nsecsElapsed()) / 1e6);
    }
    serial.ClosePort();
    std::nth_element(ms.begin(), ms.begin() + kCalls / 2, ms.end());
    return ms[kCalls / 2];
}

const char* Verdict(bool met) {
    return met ? "" : " **not met**";
}

int SerialTable() {
    BenchLine bench(kBaud);
    if (!bench.line)
        return 1;
    const SendAllRun r = Measure(*bench.control, *bench.line);
    const double replyBytes = static_cast<double>(frame::WireSize(1));

    std::printf("| measure | result | goal |\n|---|---|---|\n");
    std::printf("| bytes to the screen per program | %.0f (+ %.0f of acknowledgement) | the "
                "record's 1024 |\n",
                r.bytesPerProgram, replyBytes);
    std::printf("| line time per program at %d baud | %.1f ms | under the %d ms tick |\n", kBaud,
                (r.bytesPerProgram + replyBytes) * 10 * 1000 / kBaud, CBarScreenDlg::kTickMs);
    std::printf("| longest SendProgram call | %lld ms%s | under the %d ms tick |\n",
                static_cast<long long>(r.longestCall),
                Verdict(r.longestCall < CBarScreenDlg::kTickMs), CBarScreenDlg::kTickMs);
    if (r.seconds > 0)
        std::printf("| whole run, OnSendAll to the end of the finish sequence | %.2f s (%.3f × "
                    "%.1f s)%s | at most 1.05 × %.1f s = %.2f s |\n",
                    r.seconds, r.seconds / kTicksSeconds, kTicksSeconds,
                    Verdict(r.seconds <= kGoalSeconds), kTicksSeconds, kGoalSeconds);
    else
        std::printf("| whole run, OnSendAll to the end of the finish sequence | not finished "
                    "after %d s **not met** | at most 1.05 × %.1f s = %.2f s |\n",
                    kLimitMs / 1000, kTicksSeconds, kGoalSeconds);
    std::printf("| programs sent, failure messages shown | %d, %zu | %d, 0 |\n", r.sends,
                r.messages, kPrograms);
    std::printf("| screen's records equal to the sent ones | %s | yes |\n",
                r.intact ? "yes" : "NO");
    // Wrong results fail the benchmark; a slow run is reported in the table.
    return r.Sound() ? 0 : 2;
}

// The same Send all over each way to the screen, the serial line first as the baseline.
int NetworkTable() {
    struct Route {
        const char* name;
        std::optional<Ser2Net::Mode> server; // none: the pseudo-terminal itself
        bool delayed;
    };
    const Route routes[] = {
        {"serial line (pseudo-terminal), the baseline", std::nullopt, false},
        {"ser2net, raw TCP, loopback", Ser2Net::Mode::Raw, false},
        {"ser2net, RFC 2217, loopback", Ser2Net::Mode::Rfc2217, false},
        {"ser2net, raw TCP, 50 ms each way", Ser2Net::Mode::Raw, true},
        {"ser2net, RFC 2217, 50 ms each way", Ser2Net::Mode::Rfc2217, true},
    };
    std::printf("| route | whole run | against the serial line | longest SendProgram call | "
                "short call, median | its extra over the serial line | programs sent, failure "
                "messages | records equal |\n|---|---|---|---|---|---|---|---|\n");
    double serialSeconds = 0;
    double serialCallMs = 0;
    bool sound = true;
    for (const Route& route : routes) {
        BenchLine bench(kBaud);
        if (!bench.line)
            return 1;
        std::unique_ptr<Ser2Net> server;
        std::unique_ptr<TcpRelay> relay;
        if (route.server) {
            server = std::make_unique<Ser2Net>(bench.line->Path(), *route.server);
            if (!server->Running())
                return 1;
            if (route.delayed)
                relay = std::make_unique<TcpRelay>(server->Port(), kNetworkDelay);
            bench.UseDevice(server->Address(relay ? relay->Port() : server->Port()));
        }
        const SendAllRun r = Measure(*bench.control, *bench.line);
        const double callMs = MedianCallMs(*bench.control);
        sound = sound && r.Sound() && callMs > 0;
        if (!route.server) {
            serialSeconds = r.seconds;
            serialCallMs = callMs;
        }
        std::printf("| %s | %.2f s | %.2f × | %lld ms | %.1f ms | %.1f ms | %d, %zu | %s |\n",
                    route.name, r.seconds, serialSeconds > 0 ? r.seconds / serialSeconds : 0.0,
                    static_cast<long long>(r.longestCall), callMs, callMs - serialCallMs, r.sends,
                    r.messages, r.intact ? "yes" : "NO");
        std::fflush(stdout);
    }
    return sound ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home; // the window's settings stay out of the user's own
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    const bool network = argc > 1 && std::strcmp(argv[1], "--network") == 0;
    return network ? NetworkTable() : SerialTable();
}
