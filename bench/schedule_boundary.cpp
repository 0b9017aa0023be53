// A schedule's boundary: an agent in process on a clock the benchmark moves, beside a
// simulated screen on TCP at 9600 baud. The clock is put on a boundary, and the time is taken
// until the screen has applied the first program of the list due from then; the baseline is
// the same for a list handed to the agent at once, as a publish hands it. Prints rows of the
// table in docs/benchmarks.md.
//     bench_schedule_boundary
#include "agent/Agent.h"
#include "comm/protocol/SerialControl.h"
#include "comm/protocol/SerialSettingsStore.h"
#include "fleet/ListDigest.h"
#include "fleet/ScheduleMessage.h"
#include "support/ControlledClock.h"
#include "support/FakeBrokerClient.h"
#include "support/FleetRig.h"
#include "support/Loopback.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kRounds = 5; // of each kind; the median is reported
constexpr double kGoalMs = 1000;
const ScreenName kName{"bench", "screen"};

// Milliseconds from now until `screen` has applied more than `before` programs, watched from
// a thread of its own while the agent's event loop turns.
double UntilFirstProgram(const SimScreen& screen, int before, const std::function<void()>& start) {
    std::atomic<qint64> seen{-1};
    QElapsedTimer timer;
    timer.start();
    std::thread watch([&] {
        while (timer.elapsed() < 60000 && screen.Applied("SendProgram") <= before)
            QThread::usleep(500);
        seen = timer.nsecsElapsed() / 1000;
    });
    start();
    while (seen < 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    watch.join();
    return static_cast<double>(seen) / 1000.0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SimScreen screen(FreeLoopbackPort());
    QTemporaryDir state;
    FakeBrokerClient client;
    ControlledClock clock;
    AgentOptions options;
    options.name = kName;
    options.port = *ParsePortChoice(screen.Address().toStdString());
    options.stateFolder = state.path();
    options.timeZone = QTimeZone("Europe/Berlin");
    SerialControl control(LoadSerialSettings(), EnvironmentFor(options.port));
    Agent agent(options, client, control, &clock);
    agent.Start();

    // Each minute a list of its own; the clock starts a second before the first boundary.
    clock.now = QDateTime::fromString("2027-01-20T07:00:59Z", Qt::ISODate); // 08:00:59 CET
    ScheduleMessage schedule{{1, clock.now}, {}, {}};
    std::vector<QByteArray> lists;
    for (int i = 0; i < 2 * kRounds; ++i) {
        const QString name = QStringLiteral("%1.qsd").arg(i);
        lists.push_back(ListOfPrograms(3, QStringLiteral("第%1个 今日特价 欢迎光临").arg(i)));
        schedule.text += QStringLiteral("daily 08:%1-08:%2 %3\n")
                             .arg(i + 1, 2, 10, QLatin1Char('0'))
                             .arg(i + 2, 2, 10, QLatin1Char('0'))
                             .arg(name);
        schedule.lists[name] = ListDigest(lists.back());
        client.Deliver(ScheduleListTopic(kName, ListDigest(lists.back())), lists.back(), true);
    }
    client.Deliver(kName.Topic("schedule"), WriteScheduleMessage(schedule), true);
    SpinFor(500);

    std::vector<double> scheduled, direct;
    for (int round = 0; round < kRounds; ++round) {
        // The list before is whole on the screen: a boundary finds the agent idle.
        SpinUntil([&] { return screen.ListsApplied() >= round; }, 60000);
        const int before = screen.Applied("SendProgram");
        scheduled.push_back(UntilFirstProgram(
            screen, before, [&] { clock.Advance(60 - clock.now.time().second()); }));
        clock.Advance(30);
    }
    // A list handed over at once ends the schedule: the baseline of a send that starts now.
    for (int round = 0; round < kRounds; ++round) {
        SpinUntil([&] { return screen.ListsApplied() >= kRounds + round; }, 60000);
        const int before = screen.Applied("SendProgram");
        direct.push_back(UntilFirstProgram(screen, before, [&] {
            client.Deliver(
                kName.Topic("list"),
                WriteListMessage({{2 + round, clock.now.addSecs(round + 1)},
                                  ListOfPrograms(3, QStringLiteral("直接%1").arg(round))}),
                false);
        }));
    }
    const double measured = Median(scheduled);
    std::printf("| a list due at a schedule's boundary, until the screen has its first program "
                "(controlled clock, 9600 baud) | %.0f ms | %.0f ms for a list handed over at once "
                "| ≤ %.0f ms | %s |\n",
                measured, Median(direct), kGoalMs, measured <= kGoalMs ? "met" : "NOT MET");
    agent.EndWork();
    return measured <= kGoalMs ? 0 : 1;
}
