// barscreen-cli send of 222 programs of 20 Chinese characters to the simulated screen on a
// pseudo-terminal at 9600 baud, timed from the start of the program to its end, against the
// line time of the bytes that crossed the line both ways; once with a new colour every
// character (the window's benchmark list) and once in one colour. Prints a Markdown table for
// docs/benchmarks.md.
//     bench_cli_send PATH-OF-barscreen-cli
#include "BenchFixtures.h"
#include "BenchLine.h"

#include "comm/protocol/ProgramImage.h"
#include "comm/protocol/Requests.h"
#include "data/QsdFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kPrograms = qsd::kMaxPrograms;
constexpr int kBaud = 9600;
constexpr std::uint16_t kWidth = 320;
constexpr double kGoal = 1.05;          // of the line time
constexpr double kWindowSeconds = 22.2; // the window's 222 ticks of 100 ms
constexpr std::size_t kOneColourGoal = 60;

struct Run {
    bool ok = false;
    double seconds = 0;
    std::uint64_t bytes = 0;    // both ways
    std::size_t frameBytes = 0; // of one SendProgram
};

std::vector<ProgramRecord> List(bool oneColour) {
    std::vector<ProgramRecord> list(kPrograms);
    for (int n = 0; n < kPrograms; ++n) {
        MakeProgram(list[static_cast<std::size_t>(n)], n);
        if (oneColour)
            list[static_cast<std::size_t>(n)].FillColour(static_cast<std::uint8_t>(n % 4));
    }
    return list;
}

Run Send(const QString& cli, const std::vector<ProgramRecord>& list) {
    Run run;
    QTemporaryDir dir;
    BenchLine bench(kBaud);
    if (!bench.line || !dir.isValid())
        return run;
    const QString path = dir.filePath("list.qsd");
    ProgramRecord none{};
    if (qsd::WriteFile(QFile::encodeName(path).constData(), {0, kWidth, kPrograms, 0}, list.data(),
                       none) != qsd::Result::Ok)
        return run;

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", dir.path()); // the settings stay out of the user's own
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(cli, {"send", path, "--port", QString::fromStdString(bench.line->Path())});
    const bool ended = process.waitForFinished(120000);
    run.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    run.bytes = bench.line->BytesReceived() + bench.line->BytesSent();
    run.frameBytes = 0;
    for (const frame::Frame& f : requests::Program(frame::kSendProgram, 0, 0, list[0]))
        run.frameBytes += frame::Encode(f).size();
    if (!ended || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s", process.readAllStandardError().constData());
        return run;
    }
    run.ok = bench.line->WithEngine([&](ScreenEngine& e) {
        for (int n = 0; n < kPrograms; ++n) {
            const ProgramRecord expected =
                program_image::AsReceived(list[static_cast<std::size_t>(n)]);
            if (std::memcmp(&e.State().programs[n], &expected, sizeof expected) != 0)
                return false;
        }
        return e.State().count == kPrograms && e.State().width == kWidth;
    });
    return run;
}

void Row(const char* what, const Run& run) {
    const double line = static_cast<double>(run.bytes) * 10 / kBaud;
    const double ratio = line > 0 ? run.seconds / line : 0;
    std::printf("| %s | %zu + %zu | %.2f s for %llu bytes both ways: %.3f × their line time of "
                "%.2f s%s; the window: %.1f s of ticks | at most %.2f × the line time |\n",
                what, run.frameBytes, frame::WireSize(1), run.seconds,
                static_cast<unsigned long long>(run.bytes), ratio, line,
                run.ok ? (ratio <= kGoal ? "" : " **not met**") : " **failed**", kWindowSeconds,
                kGoal);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH-OF-barscreen-cli\n", argv[0]);
        return 2;
    }
    const QString cli = QString::fromLocal8Bit(argv[1]);
    const Run mixed = Send(cli, List(false));
    const Run one = Send(cli, List(true));

    std::printf("| list of 222 programs of 20 Chinese characters | bytes of a program, sent + "
                "acknowledgement | barscreen-cli send | goal |\n|---|---|---|---|\n");
    Row("a new colour every character", mixed);
    Row("one colour each", one);
    std::printf("| one colour: a program on the wire | %zu bytes%s | (69 in the packed form) | at "
                "most %zu bytes |\n",
                one.frameBytes, one.frameBytes <= kOneColourGoal ? "" : " **not met**",
                kOneColourGoal);
    // Wrong results fail the benchmark; a slow run is marked in the table.
    return mixed.ok && one.ok ? 0 : 2;
}
