// barscreen-cli send --to of one list to many simulated screens, each a barscreen-sim program
// of its own: 20 screens each behind its own TCP port against one such screen, and 5 screens
// on one bus (one program playing five numbers on a pseudo-terminal) against one screen on
// such a line. Timed from the start of the sender to its end. Prints a Markdown table for
// docs/benchmarks.md.
//     bench_cli_targets PATH-OF-barscreen-cli PATH-OF-barscreen-sim
#include "BenchFixtures.h"

#include "data/QsdFile.h"
#include "support/Loopback.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kPrograms = qsd::kMaxPrograms;
constexpr int kNetworkScreens = 20;
constexpr int kBusScreens = 5;
constexpr double kNetworkGoal = 1.2; // of one screen's time
constexpr double kBusGoal = 5.2;

struct Run {
    bool ok = false;
    double seconds = 0;
};

// Simulated screens, each a program of its own; they end with the object.
class Screens {
public:
    explicit Screens(QString sim) : m_sim(std::move(sim)) {}
    ~Screens() {
        for (const auto& p : m_programs) {
            p->terminate();
            p->waitForFinished(5000);
        }
    }

    // A screen listening on a loopback port, as a device server does; its target.
    QString OnTcp() {
        const std::uint16_t port = FreeLoopbackPort();
        Start({"--tcp", QString("127.0.0.1:%1").arg(port)});
        return WaitUntilListening(port, std::chrono::seconds(20))
                   ? QString("tcp://127.0.0.1:%1").arg(port)
                   : QString();
    }
    // Screens 0 ... count-1 on one pseudo-terminal: their targets.
    QStringList OnBus(int count) {
        QStringList numbers, targets;
        for (int n = 0; n < count; ++n)
            numbers << QString::number(n);
        const QString link = m_dir.filePath(QString("bus%1").arg(m_programs.size()));
        Start({"--link", link, "--screens", numbers.join(',')});
        for (int i = 0; i < 500 && !QFile::exists(link); ++i)
            QThread::msleep(10);
        for (const QString& n : numbers)
            targets << link + "@" + n;
        return QFile::exists(link) ? targets : QStringList();
    }

private:
    void Start(const QStringList& arguments) {
        m_programs.push_back(std::make_unique<QProcess>());
        m_programs.back()->start(m_sim, QStringList{"--headless"} + arguments);
        m_programs.back()->waitForStarted();
    }

    QString m_sim;
    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<QProcess>> m_programs;
};

Run Send(const QString& cli, const QString& list, const QStringList& targets) {
    Run run;
    if (targets.isEmpty() || targets.contains(QString()))
        return run;
    QTemporaryDir home;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", home.path()); // the settings stay out of the user's own
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(cli, {"send", list, "--to", targets.join(',')});
    const bool ended = process.waitForFinished(600000);
    run.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    // Status 0: every screen acknowledged the whole list, its parameters and its reset.
    run.ok = ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!run.ok)
        std::fprintf(stderr, "%s%s", process.readAllStandardOutput().constData(),
                     process.readAllStandardError().constData());
    return run;
}

void Row(const char* what, const Run& many, const Run& one, double goal) {
    const double ratio = one.seconds > 0 ? many.seconds / one.seconds : 0;
    std::printf("| %s | %.2f s: %.2f × one screen%s | one screen: %.2f s | at most %.1f × one "
                "screen |\n",
                what, many.seconds, ratio,
                many.ok && one.ok ? (ratio <= goal ? "" : " **not met**") : " **failed**",
                one.seconds, goal);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PATH-OF-barscreen-cli PATH-OF-barscreen-sim\n", argv[0]);
        return 2;
    }
    const QString cli = QString::fromLocal8Bit(argv[1]);
    const QString sim = QString::fromLocal8Bit(argv[2]);
    QTemporaryDir dir;
    const QString list = dir.filePath("list.qsd");
    std::vector<ProgramRecord> programs(kPrograms);
    for (int n = 0; n < kPrograms; ++n)
        MakeProgram(programs[static_cast<std::size_t>(n)], n);
    ProgramRecord none{};
    if (qsd::WriteFile(QFile::encodeName(list).constData(), {0, 320, kPrograms, 0}, programs.data(),
                       none) != qsd::Result::Ok)
        return 2;

    Run oneOnTcp, manyOnTcp, oneOnBus, busOfFive;
    {
        Screens screens(sim);
        oneOnTcp = Send(cli, list, {screens.OnTcp()});
    }
    {
        Screens screens(sim);
        QStringList targets;
        for (int n = 0; n < kNetworkScreens; ++n)
            targets << screens.OnTcp();
        manyOnTcp = Send(cli, list, targets);
    }
    {
        Screens screens(sim);
        oneOnBus = Send(cli, list, screens.OnBus(1));
    }
    {
        Screens screens(sim);
        busOfFive = Send(cli, list, screens.OnBus(kBusScreens));
    }

    std::printf("| a list of 222 programs of 20 Chinese characters at 9600 baud | barscreen-cli "
                "send --to | baseline | goal |\n|---|---|---|---|\n");
    Row("20 screens, each behind its own TCP port", manyOnTcp, oneOnTcp, kNetworkGoal);
    Row("5 screens on one bus", busOfFive, oneOnBus, kBusGoal);
    // Wrong results fail the benchmark; a slow run is marked in the table.
    return manyOnTcp.ok && oneOnTcp.ok && oneOnBus.ok && busOfFive.ok ? 0 : 2;
}
