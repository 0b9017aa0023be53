// Send all of 222 programs of 20 Chinese characters in mixed colours from the main window: its
// OnSendAll, its own 100 ms ticks and finish sequence, the real serial control, a pseudo-terminal
// and the simulated screen pacing every byte at 9600 baud. Prints a Markdown table for
// docs/benchmarks.md.
#include "BenchFixtures.h"
#include "BenchLine.h"

#include "app/BarScreenDlg.h"
#include "comm/ProgramImage.h"
#include "res/Strings.h"
#include "support/RecordingControl.h"
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kPrograms = CBarScreenDlg::kMaxPrograms;
constexpr int kBaud = 9600;
constexpr std::uint16_t kWidth = 320;
constexpr double kTicksSeconds = kPrograms * CBarScreenDlg::kTickMs / 1000.0;
constexpr double kGoalSeconds = 1.05 * kTicksSeconds;
constexpr int kLimitMs = 120000; // a run that hangs ends the benchmark

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home; // the window's settings stay out of the user's own
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);

    BenchLine bench(kBaud);
    if (!bench.line)
        return 1;
    ScreenLine& line = *bench.line;
    SerialControl& serial = *bench.control;

    // A tap in front of the control measures each SendProgram: its bytes and its time.
    RecordingControl tap;
    tap.forwardTo = &serial;
    QElapsedTimer call;
    std::uint64_t bytesBefore = 0;
    std::uint64_t programBytes = 0;
    qint64 longestCall = 0;
    tap.onCall = [&](const std::string& entry) {
        if (StartsWith(entry, "SendProgram(")) {
            bytesBefore = serial.BytesWritten();
            call.start();
        }
    };
    tap.afterCall = [&](const std::string& entry) {
        if (StartsWith(entry, "SendProgram(")) {
            longestCall = std::max(longestCall, call.elapsed());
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
    double seconds = 0;
    QObject::connect(&w, &QWidget::windowTitleChanged, &loop, [&](const QString& title) {
        if (title == backTitle) {
            seconds = static_cast<double>(run.elapsed()) / 1000.0;
            loop.quit();
        }
    });
    QTimer::singleShot(kLimitMs, &loop, &QEventLoop::quit);
    run.start();
    w.OnSendAll();
    loop.exec();
    const bool finished = seconds > 0;

    const int sends =
        static_cast<int>(std::count_if(tap.log.begin(), tap.log.end(), [](const std::string& e) {
            return StartsWith(e, "SendProgram(");
        }));
    const bool intact = line.WithEngine([&](ScreenEngine& e) {
        for (int n = 0; n < kPrograms; ++n) {
            const ProgramRecord expected = program_image::AsReceived(w.m_slots[n]);
            if (std::memcmp(&e.State().programs[n], &expected, sizeof expected) != 0)
                return false;
        }
        return e.State().count == kPrograms && e.State().width == kWidth;
    });
    const double perProgram = sends > 0 ? static_cast<double>(programBytes) / sends : 0;
    const double replyBytes = static_cast<double>(frame::WireSize(1));
    const auto verdict = [](bool met) { return met ? "" : " **not met**"; };

    std::printf("| measure | result | goal |\n|---|---|---|\n");
    std::printf("| bytes to the screen per program | %.0f (+ %.0f of acknowledgement) | the "
                "record's 1024 |\n",
                perProgram, replyBytes);
    std::printf("| line time per program at %d baud | %.1f ms | under the %d ms tick |\n", kBaud,
                (perProgram + replyBytes) * 10 * 1000 / kBaud, CBarScreenDlg::kTickMs);
    std::printf("| longest SendProgram call | %lld ms%s | under the %d ms tick |\n",
                static_cast<long long>(longestCall), verdict(longestCall < CBarScreenDlg::kTickMs),
                CBarScreenDlg::kTickMs);
    if (finished)
        std::printf("| whole run, OnSendAll to the end of the finish sequence | %.2f s (%.3f × "
                    "%.1f s)%s | at most 1.05 × %.1f s = %.2f s |\n",
                    seconds, seconds / kTicksSeconds, kTicksSeconds,
                    verdict(seconds <= kGoalSeconds), kTicksSeconds, kGoalSeconds);
    else
        std::printf("| whole run, OnSendAll to the end of the finish sequence | not finished "
                    "after %d s **not met** | at most 1.05 × %.1f s = %.2f s |\n",
                    kLimitMs / 1000, kTicksSeconds, kGoalSeconds);
    std::printf("| programs sent, failure messages shown | %d, %zu | %d, 0 |\n", sends,
                prompt.shown.size(), kPrograms);
    std::printf("| screen's records equal to the sent ones | %s | yes |\n", intact ? "yes" : "NO");
    // Wrong results fail the benchmark; a slow run is reported in the table.
    return finished && prompt.shown.empty() && sends == kPrograms && intact ? 0 : 2;
}
