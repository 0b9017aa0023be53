// Send all of 222 programs of 20 Chinese characters in mixed colours, one program a 100 ms
// tick, through the real control to the simulated screen at 9600 baud, paced as a real line.
// Prints a Markdown section for docs/benchmarks.md.
#include "comm/ProgramImage.h"
#include "comm/SerialControl.h"
#include "platform/Gbk.h"
#include "sim/ScreenLine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kPrograms = 222;
constexpr int kBaud = 9600;
constexpr int kTickMs = 100;

ProgramRecord Program(int n) {
    static const char* const kWords =
        "欢迎光临本店今日特价新鲜水果蔬菜肉类海鲜酒水饮料日用百货优惠";
    const std::string all = gbk::EncodeUtf8(kWords);
    ProgramRecord r;
    r.Clear();
    r.SetEntryMode(static_cast<std::uint8_t>(n % 5));
    r.SetSpeed(static_cast<std::uint8_t>(n % 10));
    r.SetDelay(static_cast<std::uint8_t>(10 * (n % 25)));
    r.SetDateTimeFlag(static_cast<std::uint8_t>(n % 2));
    char text[ProgramRecord::kCells] = {};
    for (int c = 0; c < 20; ++c) {
        const std::size_t from = 2 * (static_cast<std::size_t>(n + c) % (all.size() / 2));
        std::memcpy(text + 2 * c, all.data() + from, 2);
    }
    r.SetText(text);
    for (std::uint16_t i = 0; i < 40; ++i)
        r.SetCellColour(i, static_cast<std::uint8_t>((n + i / 2) % 4)); // a colour a character
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::string error;
    std::optional<LineDevice> device = OpenPseudoTerminal(error);
    if (!device) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    SerialSettings settings;
    settings.devices[0] = device->path;
    settings.baudRate = kBaud;
    ScreenLine line(std::move(*device), kBaud, 0, 160);
    line.Start();
    SerialControl control(settings, [](const std::string&) { return std::nullopt; });

    std::vector<ProgramRecord> programs;
    for (int n = 0; n < kPrograms; ++n)
        programs.push_back(Program(n));

    // The sending engine's run: open, one program a tick, then the finish and the reset.
    QElapsedTimer run;
    run.start();
    if (!control.OpenPort(1)) {
        std::fprintf(stderr, "%s\n", control.LastError().c_str());
        return 1;
    }
    int next = 0;
    int failures = 0;
    qint64 longestCall = 0;
    std::uint64_t programBytes = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (next < kPrograms) {
            QElapsedTimer call;
            call.start();
            const std::uint64_t before = control.BytesWritten();
            failures +=
                control.SendProgram(0, static_cast<std::uint16_t>(next), programs[next]) ? 0 : 1;
            programBytes += control.BytesWritten() - before;
            longestCall = std::max(longestCall, call.elapsed());
            ++next;
            return;
        }
        tick.stop();
        control.ClosePort();
        bool ok = control.OpenPort(1) && control.SendScreenValue(0, 3) &&
                  control.SendScreenNumber(0) && control.SetScreenWidth(0, 320) &&
                  control.SetProgramCount(0, kPrograms);
        control.ClosePort();
        ok = ok && control.OpenPort(1) && control.SetScreenWidth(0, 320) && control.ResetScreen(0);
        control.ClosePort();
        failures += ok ? 0 : 1;
        QCoreApplication::quit();
    });
    tick.start(kTickMs);
    app.exec();
    const double seconds = static_cast<double>(run.elapsed()) / 1000.0;

    const bool intact = line.WithEngine([&](ScreenEngine& e) {
        for (int n = 0; n < kPrograms; ++n) {
            const ProgramRecord expected = program_image::AsReceived(programs[n]);
            if (std::memcmp(&e.State().programs[n], &expected, sizeof expected) != 0)
                return false;
        }
        return true;
    });
    const double perProgram = static_cast<double>(programBytes) / kPrograms;
    const double replyBytes = static_cast<double>(frame::WireSize(1));
    std::printf("| measure | result | goal |\n|---|---|---|\n");
    std::printf("| bytes to the screen per program | %.0f (+ %.0f of acknowledgement) | the "
                "record's 1024 |\n",
                perProgram, replyBytes);
    std::printf("| line time per program at %d baud | %.1f ms | under the %d ms tick |\n", kBaud,
                (perProgram + replyBytes) * 10 * 1000 / kBaud, kTickMs);
    std::printf("| longest SendProgram call | %lld ms | under the %d ms tick |\n",
                static_cast<long long>(longestCall), kTickMs);
    std::printf("| whole run, start to reset | %.2f s | at most 1.05 × 22.2 s = 23.31 s |\n",
                seconds);
    std::printf("| failed calls | %d | 0 |\n", failures);
    std::printf("| screen's records equal to the sent ones | %s | yes |\n", intact ? "yes" : "NO");
    return failures == 0 && intact && seconds <= 1.05 * 22.2 ? 0 : 2;
}
