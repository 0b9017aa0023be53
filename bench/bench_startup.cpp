// Start-up to the first paint of the main window and peak memory with 222 programs loaded,
// against a Qt dialog program showing one line of Chinese in the same font and an empty one,
// started the same way.
#include "BenchFixtures.h"

#include "BenchTiming.h"

#include "data/QsdFile.h"
#include "platform/RegSettings.h"

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Run {
    double shownMs;   // to the line printed once the window is shown
    double paintedMs; // to the line printed once it has been painted
    long maxRssKb;
};

// Times from the start of the process to the lines it prints once its window is shown and
// once it has been painted; the process then ends by itself (the editor through Exit, which
// writes its settings).
Run Start(const char* program) {
    // A program started the moment the editor had ended came about 3 ms later than after a
    // pause (the editor's settings just made durable, its process torn down), which flattered
    // the dialog that followed it in the turns: each run starts after the last one's wake.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int out[2];
    if (pipe(out) != 0)
        return {0, 0, 0};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        int quiet = ::open("/dev/null", O_WRONLY); // Qt's start-up chatter
        dup2(quiet, 2);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string seen;
    char buffer[256];
    auto shown = start, painted = start;
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        const auto now = std::chrono::steady_clock::now();
        seen.append(buffer, static_cast<std::size_t>(n));
        if (shown == start && seen.find("main window shown") != std::string::npos)
            shown = now;
        if (seen.find("main window painted") != std::string::npos) {
            painted = now;
            break;
        }
    }
    while (read(out[0], buffer, sizeof buffer) > 0) {
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto ms = [start](auto t) {
        return std::chrono::duration<double, std::milli>(t - start).count();
    };
    return {ms(shown), ms(painted), usage.ru_maxrss};
}

double MedianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

ProgramRecord g_list[qsd::kMaxPrograms];
ProgramRecord g_powerOn;

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s BARSCREEN LABEL_DIALOG EMPTY_DIALOG\n", argv[0]);
        return 2;
    }
    QTemporaryDir home;
    setenv("XDG_CONFIG_HOME", home.path().toUtf8().constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("BARSCREEN_EXIT_WHEN_SHOWN", "1", 1);

    // The last file: 222 programs and a power-on program, reopened at start-up.
    for (int i = 0; i < qsd::kMaxPrograms; ++i)
        MakeProgram(g_list[i], i);
    MakeProgram(g_powerOn, 999);
    const QByteArray list = (home.path() + "/full.qsd").toUtf8();
    qsd::WriteFile(list.constData(), {0, 480, qsd::kMaxPrograms, 1}, g_list, g_powerOn);
    CRegSettings reg;
    reg.Open("Wendrell");
    char field[256] = {};
    std::strncpy(field, list.constData(), 255);
    reg.SetString("LastFile", field);
    reg.Close();

    for (int i = 1; i < argc; ++i) // warm the caches
        for (int rep = 0; rep < 2; ++rep)
            Start(argv[i]);
    // Taken in turns, so that a busy spell of the machine falls on all three alike.
    std::vector<double> shown[3], painted[3];
    long rss[3] = {};
    for (int rep = 0; rep < 31; ++rep)
        for (int i = 0; i < 3; ++i) {
            const Run r = Start(argv[i + 1]);
            shown[i].push_back(r.shownMs);
            painted[i].push_back(r.paintedMs);
            rss[i] = std::max(rss[i], r.maxRssKb);
        }
    double s[3], p[3];
    for (int i = 0; i < 3; ++i) {
        s[i] = MedianOf(shown[i]);
        p[i] = MedianOf(painted[i]);
    }
    char m[64], b[80];
    const auto row = [&](const char* what, double app, double base, const char* baseName,
                         const char* goal, bool met) {
        std::snprintf(m, sizeof m, "%.0f ms", app);
        std::snprintf(b, sizeof b, "%.0f ms (%s)", base, baseName);
        Row(what, m, b, goal, met);
    };
    const char* label = "Qt dialog, one label of Chinese";
    const char* empty = "empty Qt dialog";
    const char* shownRow = "start-up to the shown main window, 222 programs reopened";
    const char* paintedRow = "start-up to the first paint of the main window, 222 programs";
    row(shownRow, s[0], s[1], label, "at most 1.2 x baseline", s[0] <= 1.2 * s[1]);
    row(shownRow, s[0], s[2], empty, "at most 1.5 x baseline", s[0] <= 1.5 * s[2]);
    row(paintedRow, p[0], p[1], label, "at most 1.2 x baseline", p[0] <= 1.2 * p[1]);
    std::snprintf(m, sizeof m, "%.1f MiB", rss[0] / 1024.0);
    std::snprintf(b, sizeof b, "%.1f MiB (empty Qt dialog)", rss[2] / 1024.0);
    Row("peak memory, 222 programs loaded", m, b, "reported", true);
    return 0;
}
