// Schedules over a real broker: barscreen-cli schedule publish and show --to, an agent in
// process on a clock the test moves (so that a boundary comes without sleeping), beside a
// simulated screen on TCP, all under the sample ACL's accounts.
#include "agent/Agent.h"
#include "comm/protocol/SerialControl.h"
#include "comm/protocol/SerialSettingsStore.h"
#include "fleet/ListDigest.h"
#include "support/CliRun.h"
#include "support/ControlledClock.h"
#include "support/FakeBrokerClient.h"
#include "support/FleetRig.h"
#include "support/Loopback.h"
#include "support/Mosquitto.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// In seconds: SpinUntil takes milliseconds and is given this times 1000, while
// StatusWatcher::WaitUntil is given it as it stands.
constexpr int kWait = 120;
const QString kName = "shop1/window";

// Each test gets its own broker, folder, clock and client. The desk side runs as a separate
// process through Desk, the screen side through StartAgent or an AgentProcess, and a StatusWatcher
// under the desk's account shows what the agent reports.
class FleetSchedule : public ::testing::Test {
protected:
    void SetUp() override {
        QFile acl(BARSCREEN_SAMPLE_ACL);
        ASSERT_TRUE(acl.open(QIODevice::ReadOnly));
        broker = std::make_unique<Mosquitto>(
            Mosquitto::Options{{desk, window}, acl.readAll().toStdString(), false, {}, {}});
        ASSERT_TRUE(broker->Running());
        // The lists lie in the same folder as plan.txt, and the plans name them by bare file name.
        WriteList(Path("平时.qsd"), ListOfPrograms(1, "平时"));
        WriteList(Path("营业.qsd"), ListOfPrograms(2, "营业"));
        // The desk's machine is elsewhere: the agent's zone, not the desk's, runs the schedule.
        cli.env.insert("TZ", "Asia/Shanghai");
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Writes the plan and returns its path. Each call overwrites the same plan.txt, so only the
    // latest plan exists. The QFile closes on return, which puts the text on disk before the
    // command line program is started to read it.
    QString Plan(const QByteArray& text) const {
        QFile file(Path("plan.txt"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    }
    // Adds the broker's address and the desk's credentials, so that a test spells out only the
    // arguments it is about.
    CliResult Desk(QStringList arguments) const {
        return cli.Run(arguments + QStringList{"--broker",
                                               QString::fromStdString(broker->Address()),
                                               "--credentials", broker->CredentialsFile(desk)});
    }
    // The agent of shop1/window in process, on the test's clock, in Europe/Berlin.
    std::unique_ptr<Agent> StartAgent(const QString& port) {
        AgentOptions options;
        QString error;
        options.broker = *MakeBrokerSettings(QString::fromStdString(broker->Address()),
                                             broker->CredentialsFile(window), {}, error);
        options.name = *ParseScreenName(kName);
        options.port = *ParsePortChoice(port.toStdString());
        options.stateFolder = dir.filePath("state");
        // Differs on purpose from the TZ given to the command line program: a time worked out in
        // the desk's zone would be seven hours off in January and fail the test.
        options.timeZone = QTimeZone("Europe/Berlin");
        control =
            std::make_unique<SerialControl>(LoadSerialSettings(), EnvironmentFor(options.port));
        // The agent is handed client, control and clock, which stay members of the fixture. The
        // agent itself goes to the test as a local, so it is destroyed before them.
        auto agent = std::make_unique<Agent>(options, client, *control, &clock);
        agent->Start();
        EXPECT_TRUE(client.Start(options.broker, error)) << error.toStdString();
        return agent;
    }
    // Waits until the screen's last status carries the digest of this list; false when the time
    // runs out. Using find leaves the watcher's map as it is while no status has come.
    bool Holds(const StatusWatcher& watcher, const QByteArray& list) {
        return SpinUntil(
            [&] {
                const auto it = watcher.statuses.find(kName);
                return it != watcher.statuses.end() && it->second.digest == ListDigest(list);
            },
            kWait * 1000);
    }

    const Mosquitto::Account desk{"fleet", "desk-secret"};
    const Mosquitto::Account window{"shop1-window", "window-secret"};
    // Members are destroyed in reverse order, so control and client are gone before the folder
    // with the agent's state is removed and before the broker ends.
    std::unique_ptr<Mosquitto> broker;
    QTemporaryDir dir;
    CliRunner cli{BARSCREEN_CLI};
    ControlledClock clock;
    MqttClient client{"shop1-window"};
    std::unique_ptr<SerialControl> control;
};

TEST_F(FleetSchedule, APublishedScheduleRunsThroughABrokerOutageAndShowTellsIt) {
    SimScreen screen(FreeLoopbackPort());
    // 20 January 2027 is a Wednesday, so the mon-fri line applies, and it begins ten seconds after
    // this moment.
    clock.now = QDateTime::fromString("2027-01-20T06:59:50Z", Qt::ISODate); // 07:59:50 CET
    auto agent = StartAgent(screen.Address());
    StatusWatcher watcher(broker->Address(), broker->CredentialsFile(desk));
    ASSERT_TRUE(SpinUntil([&] { return watcher.statuses[kName].online; }, kWait * 1000));

    const QString plan = Plan("default = 平时.qsd\nmon-fri 08:00-18:00 营业.qsd\n");
    // With --timeout 0 the test does the waiting itself, through Holds below.
    const CliResult published =
        Desk({"schedule", "publish", plan, "--to", "shop1/+", "--timeout", "0"});
    ASSERT_EQ(published.status, 0) << published.err.toStdString();
    ASSERT_TRUE(Holds(watcher, ListOfPrograms(1, "平时")));
    EXPECT_EQ(screen.ListsApplied(), 1);

    // The time after --at has no zone and is read in the agent's. Read in Asia/Shanghai it would
    // be 00:59:50 CET, and the lines expected below would not match.
    const CliResult shown =
        Desk({"schedule", "show", "--to", kName, "--at", "2027-01-20 07:59:50"});
    ASSERT_EQ(shown.status, 0) << shown.err.toStdString();
    const QString out = QString::fromUtf8(shown.out);
    EXPECT_TRUE(out.contains("时区 Europe/Berlin")) << out.toStdString();
    EXPECT_TRUE(out.contains("现在 2027-01-20 07:59:50 CET: 平时.qsd (默认)")) << out.toStdString();
    EXPECT_TRUE(out.contains("然后 2027-01-20 08:00:00 CET 起: 营业.qsd (第 2 行)"))
        << out.toStdString();

    // The broker away at the boundary: the agent has what it needs on disk.
    broker->Stop();
    // Lands exactly on 08:00:00, so the start of a span belongs to the span. With the broker
    // stopped no status can arrive, so the screen's own count is what tells that the second list
    // was applied.
    clock.Advance(10);
    ASSERT_TRUE(SpinUntil([&] { return screen.ListsApplied() == 2; }, kWait * 1000));
    ASSERT_TRUE(broker->Start());
    ASSERT_TRUE(Holds(watcher, ListOfPrograms(2, "营业")));
    EXPECT_EQ(watcher.statuses[kName].schedule.line, 2);

    // A list published by hand after it ends the schedule, on the screen and on the broker.
    const CliResult list = Desk({"publish", WriteList(Path("通知.qsd"), ListOfPrograms(1, "通知")),
                                 "--to", kName, "--timeout", "0"});
    ASSERT_EQ(list.status, 0) << list.err.toStdString();
    ASSERT_TRUE(Holds(watcher, ListOfPrograms(1, "通知")));
    // An unset stamp in the status is how the agent says that it follows no schedule any more.
    EXPECT_FALSE(watcher.statuses[kName].schedule.stamp.IsSet());
    const CliResult none = Desk({"schedule", "show", "--to", kName});
    EXPECT_EQ(QString::fromUtf8(none.out), "shop1/window: 没有时间表\n");
    // Ten hours on from 08:00 is 18:00, where the schedule would have gone back to its default.
    // The short spin gives a wrong fourth list time to show; the three counted are 平时, 营业 and 通知.
    clock.Advance(10 * 3600);
    SpinFor(300);
    EXPECT_EQ(screen.ListsApplied(), 3);
}

// Here the agent is a process of its own on the real clock, so the plan has only a default and
// holds at whatever time the test runs. No --timeout 0 is passed: the command must return after
// the screen has finished, which is why the counts are checked at once, without waiting.
TEST_F(FleetSchedule, PublishWaitsUntilEveryScreenHoldsTheListItHasDue) {
    SimScreen screen(FreeLoopbackPort());
    AgentProcess agent({"--broker", QString::fromStdString(broker->Address()), "--name", kName,
                        "--port", screen.Address(), "--credentials",
                        broker->CredentialsFile(window), "--state", dir.filePath("agent")});
    StatusWatcher watcher(broker->Address(), broker->CredentialsFile(desk));
    ASSERT_TRUE(watcher.WaitUntil([&] { return watcher.statuses[kName].online; }, kWait));
    const CliResult published =
        Desk({"schedule", "publish", Plan("default = 营业.qsd\n"), "--to", kName});
    ASSERT_EQ(published.status, 0) << published.err.toStdString() << agent.Log().toStdString();
    EXPECT_EQ(QString::fromUtf8(published.out), "shop1/window\t完成\n");
    EXPECT_EQ(screen.ListsApplied(), 1);
    // One list was applied, and it holds two programmes.
    EXPECT_EQ(screen.Applied("SendProgram"), 2);
}

TEST_F(FleetSchedule, ABadSchedulePublishesNothing) {
    QByteArray huge = "default = 平时.qsd\n";
    // 10 << 20 is 10485760 bytes. The first line is a good plan, so the refusal has to come from
    // the size.
    huge += QByteArray(10 << 20, '#');
    const struct {
        const char* what;
        QByteArray text;
        const char* said; // in the message, after the file's name
    } bad[] = {
        {"an overlap at one priority", "mon 08:00-12:00 平时.qsd\nmon 11:00-13:00 营业.qsd\n",
         ":2: 和第 1 行的时间重叠"},
        {"an unknown list", "default = 没有.qsd\n", ":1: 找不到节目表 \"没有.qsd\""},
        {"25:00", "mon 08:00-25:00 营业.qsd\n", ":1: 时间段 \"08:00-25:00\" 不对"},
        {"an empty file", "", ": 时间表是空的"},
        {"10 MB", huge, ": 文件太大"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        const QString plan = Plan(c.text);
        const CliResult r = Desk({"schedule", "publish", plan, "--to", "+/+", "--timeout", "0"});
        EXPECT_EQ(r.status, 2);
        // The message is the path of the plan followed by the place, so an overlap found on the
        // second line reads "plan.txt:2: ...". Faults of the whole file, empty or too large, carry
        // no line number.
        EXPECT_TRUE(r.err.contains(plan + QString::fromUtf8(c.said))) << r.err.toStdString();
    }
    // A list the schedule names that no screen could take is refused as publish refuses it.
    WriteList(Path("坏的.qsd"), ListOfPrograms(1, "坏的", 64));
    const CliResult list = Desk(
        {"schedule", "publish", Plan("default = 坏的.qsd\n"), "--to", "+/+", "--timeout", "0"});
    EXPECT_EQ(list.status, 2) << list.err.toStdString();

    // More lists together than an agent holds while they come.
    QByteArray many;
    // Each list gets a minute of its own: l0.qsd has 00:00-00:01 and l149.qsd has 02:29-02:30.
    // Nothing overlaps and each list is named once, so only their size together can be the reason
    // for the refusal.
    for (int i = 0; i < 150; ++i) {
        const QString name = QStringLiteral("l%1.qsd").arg(i);
        WriteList(dir.filePath(name), ListOfPrograms(222, name));
        many += QStringLiteral("daily %1:%2-%3:%4 %5\n")
                    .arg(i / 60, 2, 10, QLatin1Char('0'))
                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                    .arg((i + 1) / 60, 2, 10, QLatin1Char('0'))
                    .arg((i + 1) % 60, 2, 10, QLatin1Char('0'))
                    .arg(name)
                    .toUtf8();
    }
    const CliResult large =
        Desk({"schedule", "publish", Plan(many), "--to", "+/+", "--timeout", "0"});
    EXPECT_EQ(large.status, 2);
    EXPECT_TRUE(large.err.contains("超过了代理程序能收的 32 MB")) << large.err.toStdString();

    // Nothing reached the broker.
    StatusWatcher watcher(broker->Address(), broker->CredentialsFile(desk));
    // On subscribing the broker hands over the messages it has retained. The marker is published
    // after that, so once it has come back, anything retained by the refused commands would be in
    // others as well, and the count must be 1.
    watcher.Subscribe("barscreen/#");
    watcher.Client().Publish("barscreen/_test/sync", "sync", false);
    ASSERT_TRUE(
        watcher.WaitUntil([&] { return watcher.others.count("barscreen/_test/sync"); }, kWait));
    EXPECT_EQ(watcher.others.size(), 1u);
}

} // namespace
