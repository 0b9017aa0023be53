// The simulated screen's processor time, its window shown against the same program showing
// nothing (--headless): a dark bar, a still program and a program moving left, each measured
// over the same span. Run on a display (scripts/bench.sh starts Xvfb). Prints rows of the
// Markdown table of docs/benchmarks.md.
//     bench_sim_window PATH-OF-barscreen-sim PATH-OF-barscreen-cli
#include "BenchTiming.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kWidth = 480; // dots: the widest bar, 30 characters
constexpr int kSeconds = 10;
constexpr double kRestGoal = 1.0; // % of a core
constexpr double kPlayGoal = 5.0;

// The process's own processor time so far, user and system, in seconds.
double CpuSeconds(qint64 pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The fields after the command's name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

class Screen {
public:
    Screen(const QString& sim, const QString& link, bool window) {
        QStringList args{"--link", link, "--width", QString::number(kWidth)};
        if (!window)
            args << "--headless";
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(sim, args);
        m_process.waitForReadyRead(20000); // its line: the screen answers from now on
        // The window's first frames and the fonts' loading are start-up, not rest.
        QThread::sleep(2);
    }
    ~Screen() {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    bool Running() const { return m_process.state() == QProcess::Running; }
    // Percent of a core over `kSeconds` from now.
    double Load() const {
        const double before = CpuSeconds(m_process.processId());
        QElapsedTimer wall;
        wall.start();
        QThread::sleep(kSeconds);
        const double used = CpuSeconds(m_process.processId()) - before;
        return 100.0 * used / (static_cast<double>(wall.nsecsElapsed()) / 1e9);
    }

private:
    QProcess m_process;
};

bool Send(const QString& cli, const QString& link, const QStringList& program) {
    QProcess p;
    p.start(cli, QStringList{"live"} + program + QStringList{"--port", link});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct Loads {
    double dark = 0, still = 0, moving = 0;
    bool ok = false;
};

Loads Measure(const QString& sim, const QString& cli, const QString& link, bool window) {
    Loads loads;
    Screen screen(sim, link, window);
    if (!screen.Running())
        return loads;
    loads.dark = screen.Load();
    const QString text = QString::fromUtf8("欢迎光临本店，今日特价：苹果五元一斤 Welcome");
    if (!Send(cli, link, {text, "--mode", "direct", "--delay", "still", "--colour", "mixed"}))
        return loads;
    loads.still = screen.Load();
    if (!Send(cli, link, {text, "--mode", "left", "--speed", "9", "--colour", "red"}))
        return loads;
    loads.moving = screen.Load();
    loads.ok = screen.Running();
    return loads;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s BARSCREEN-SIM BARSCREEN-CLI\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "%s: needs a display (xvfb-run)\n", argv[0]);
        return 2;
    }
    QTemporaryDir dir;
    const QString link = dir.filePath("screen");
    const Loads window = Measure(argv[1], argv[2], link, true);
    const Loads headless = Measure(argv[1], argv[2], link, false);
    if (!window.ok || !headless.ok) {
        std::fprintf(stderr, "%s: a screen did not start or did not take its program\n", argv[0]);
        return 1;
    }
    char m[64], b[64], g[64];
    const auto row = [&](const char* what, double shown, double none, double goal) {
        std::snprintf(m, sizeof m, "%.2f %% of a core", shown);
        std::snprintf(b, sizeof b, "%.2f %% (no window)", none);
        std::snprintf(g, sizeof g, "at most %.0f %%", goal);
        Row(what, m, b, g, shown <= goal);
    };
    row("simulated screen's window, 480 dots, dark bar", window.dark, headless.dark, kRestGoal);
    row("simulated screen's window, 480 dots, still program", window.still, headless.still,
        kRestGoal);
    row("simulated screen's window, 480 dots, program moving left", window.moving, headless.moving,
        kPlayGoal);
    return 0;
}
