// The fleet: a list published through the broker to 50 agents, each beside its simulated screen
// on TCP at 9600 baud, timed until every screen has reported it, against the time one screen
// takes; then the broker's and the agents' resident memory over 1,000 publishes to all of them.
// Prints rows of the table in docs/benchmarks.md.
//     bench_fleet
#include "fleet/ListDigest.h"
#include "fleet/ScreenName.h"
#include "support/FleetRig.h"
#include "support/Loopback.h"
#include "support/Mosquitto.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kScreens = 50;
constexpr int kRounds = 3;          // timings of each kind; the median is reported
constexpr int kPrograms = 10;       // of 20 Chinese characters, in the timed lists
constexpr double kGoal = 1.2;       // of one screen's time
constexpr int kPublishes = 1000;    // to every screen, for the memory
constexpr int kWarmUp = 100;        // publishes before the first measurement
constexpr int kPaceMs = 20;         // between publishes
constexpr double kFlatShare = 0.05; // growth that still counts as flat
constexpr int kWaitSeconds = 300;

double ResidentMiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// A list of `programs` programs of 20 Chinese characters, told apart by `round`.
QByteArray List(int programs, int round) {
    return ListOfPrograms(programs,
                          QStringLiteral("第%1轮 今日特价 欢迎光临本店 营业时间八点").arg(round));
}

struct Fleet {
    Mosquitto broker;
    std::vector<std::unique_ptr<SimScreen>> screens;
    std::vector<std::unique_ptr<AgentProcess>> agents;
    std::vector<ScreenName> names;
    std::unique_ptr<StatusWatcher> watcher;

    Fleet() {
        for (int i = 0; i < kScreens; ++i) {
            screens.push_back(std::make_unique<SimScreen>(FreeLoopbackPort()));
            names.push_back({"bench", QStringLiteral("screen%1").arg(i)});
            agents.push_back(std::make_unique<AgentProcess>(
                QStringList{"--broker", QString::fromStdString(broker.Address()), "--name",
                            names.back().Text(), "--port", screens.back()->Address()}));
        }
        watcher = std::make_unique<StatusWatcher>(broker.Address());
    }

    bool Hold(int count, const QString& digest) {
        return watcher->WaitUntil(
            [&] {
                for (int i = 0; i < count; ++i)
                    if (watcher->statuses[names[i].Text()].digest != digest)
                        return false;
                return true;
            },
            kWaitSeconds);
    }

    // Seconds from the publish to the last of the first `count` screens' reports; -1 if one
    // did not report.
    double Publish(int count, const QByteArray& list) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < count; ++i)
            watcher->Client().Publish(names[i].Topic("list"), list, true);
        return Hold(count, ListDigest(list)) ? timer.elapsed() / 1000.0 : -1;
    }

    double BrokerMiB() const { return ResidentMiB(broker.Pid()); }
    double AgentsMiB() const {
        double sum = 0;
        for (const auto& agent : agents)
            sum += ResidentMiB(agent->Pid());
        return sum;
    }
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Row(const char* what, const QString& measured, const QString& baseline, const QString& goal,
         bool ok) {
    std::printf("| %s | %s | %s | %s | %s |\n", what, qUtf8Printable(measured),
                qUtf8Printable(baseline), qUtf8Printable(goal), ok ? "ok" : "**missed**");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Fleet fleet;
    if (!fleet.broker.Running() ||
        !fleet.watcher->WaitUntil(
            [&] {
                return std::all_of(
                    fleet.names.begin(), fleet.names.end(),
                    [&](const ScreenName& n) { return fleet.watcher->statuses[n.Text()].online; });
            },
            kWaitSeconds)) {
        std::fprintf(stderr, "bench_fleet: the fleet did not come up\n");
        return 1;
    }

    std::vector<double> one, all;
    int round = 0;
    for (int r = 0; r < kRounds; ++r) {
        one.push_back(fleet.Publish(1, List(kPrograms, ++round)));
        all.push_back(fleet.Publish(kScreens, List(kPrograms, ++round)));
    }
    if (*std::min_element(one.begin(), one.end()) < 0 ||
        *std::min_element(all.begin(), all.end()) < 0) {
        std::fprintf(stderr, "bench_fleet: a screen did not report its list\n");
        return 1;
    }
    const double oneSeconds = Median(one), allSeconds = Median(all);
    Row("a list of 10 programs published to 50 agents, until all 50 screens report it",
        QString::asprintf("%.2f s (%.3f ×)", allSeconds, allSeconds / oneSeconds),
        QString::asprintf("%.2f s to one screen", oneSeconds), QString::asprintf("≤ %.1f ×", kGoal),
        allSeconds <= kGoal * oneSeconds);

    // Memory over 1,000 publishes of a one-program list to every screen, at a steady pace;
    // an agent that is busy with one list takes only the latest of those that come meanwhile.
    double brokerBefore = 0, agentsBefore = 0;
    QByteArray list;
    for (int p = 1; p <= kPublishes; ++p) {
        list = List(1, ++round);
        for (const ScreenName& name : fleet.names)
            fleet.watcher->Client().Publish(name.Topic("list"), list, true);
        fleet.watcher->WaitUntil([] { return false; }, 0);
        QThread::msleep(kPaceMs);
        if (p == kWarmUp) {
            if (!fleet.Hold(kScreens, ListDigest(list)))
                return 1;
            brokerBefore = fleet.BrokerMiB();
            agentsBefore = fleet.AgentsMiB();
        }
    }
    if (!fleet.Hold(kScreens, ListDigest(list))) {
        std::fprintf(stderr, "bench_fleet: the last list did not reach every screen\n");
        return 1;
    }
    const double brokerAfter = fleet.BrokerMiB(), agentsAfter = fleet.AgentsMiB();
    Row("the broker's resident memory, publishes 100 → 1,000 (50 lists each)",
        QString::asprintf("%.1f MiB", brokerAfter), QString::asprintf("%.1f MiB", brokerBefore),
        QString::asprintf("≤ +%.0f %%", kFlatShare * 100),
        brokerAfter <= brokerBefore * (1 + kFlatShare));
    Row("the 50 agents' resident memory, publishes 100 → 1,000",
        QString::asprintf("%.1f MiB", agentsAfter), QString::asprintf("%.1f MiB", agentsBefore),
        QString::asprintf("≤ +%.0f %%", kFlatShare * 100),
        agentsAfter <= agentsBefore * (1 + kFlatShare));
    return 0;
}
