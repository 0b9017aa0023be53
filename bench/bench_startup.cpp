// Start-up to the shown main window and peak memory with 222 programs loaded, each against
// an empty Qt dialog program started the same way.
#include "BenchFixtures.h"

#include "BenchTiming.h"

#include "app/RegSettings.h"
#include "data/QsdFile.h"

#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Run {
    double millis;
    long maxRssKb;
};

// Time from the start of the process to the line it prints once its window is shown; the
// process then ends by itself (the editor through Exit, which writes its settings).
Run Start(const char* program) {
    int out[2];
    if (pipe(out) != 0)
        return {0, 0};
    auto start = std::chrono::steady_clock::now();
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
    auto shown = start;
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        seen.append(buffer, static_cast<std::size_t>(n));
        if (seen.find("main window shown") != std::string::npos) {
            shown = std::chrono::steady_clock::now();
            break;
        }
    }
    while (read(out[0], buffer, sizeof buffer) > 0) {
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return {std::chrono::duration<double, std::milli>(shown - start).count(), usage.ru_maxrss};
}

Run Median(const char* program, int reps) {
    std::vector<double> times;
    long rss = 0;
    for (int i = 0; i < reps; ++i) {
        Run r = Start(program);
        times.push_back(r.millis);
        rss = std::max(rss, r.maxRssKb);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], rss};
}

ProgramRecord g_list[qsd::kMaxPrograms];
ProgramRecord g_powerOn;

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s BARSCREEN EMPTY_DIALOG\n", argv[0]);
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

    Median(argv[1], 2); // warm the caches
    Median(argv[2], 2);
    Run app = Median(argv[1], 15);
    Run empty = Median(argv[2], 15);
    char m[64], b[64];
    std::snprintf(m, sizeof m, "%.0f ms", app.millis);
    std::snprintf(b, sizeof b, "%.0f ms (empty Qt dialog)", empty.millis);
    Row("start-up to the shown main window, 222 programs reopened", m, b, "at most 1.5 x baseline",
        app.millis <= 1.5 * empty.millis);
    std::snprintf(m, sizeof m, "%.1f MiB", app.maxRssKb / 1024.0);
    std::snprintf(b, sizeof b, "%.1f MiB (empty Qt dialog)", empty.maxRssKb / 1024.0);
    Row("peak memory, 222 programs loaded", m, b, "reported", true);
    return 0;
}
