// The agent running a schedule, in process: a fake broker client, a recording control for the
// screen and a clock the test moves, so that a week, a night of a daylight-saving change or a
// restart take a moment and no sleeping.
#include "agent/Agent.h"
#include "fleet/ListDigest.h"
#include "fleet/ScheduleMessage.h"
#include "support/ControlledClock.h"
#include "support/FakeBrokerClient.h"
#include "support/FleetRig.h"
#include "support/RecordingControl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

const QString kName = "shop1/window";
const QString kList = "barscreen/shop1/window/list";
const QString kSchedule = "barscreen/shop1/window/schedule";
const QString kStatus = "barscreen/shop1/window/status";

QDateTime Utc(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

ListStamp StampAt(qint64 sequence, const char* time) {
    return {sequence, Utc(time)};
}

int Sends(const RecordingControl& control) {
    return static_cast<int>(std::count_if(control.log.begin(), control.log.end(),
                                          [](auto& e) { return e.rfind("SendProgram(", 0) == 0; }));
}

// A week of a shop, in Europe/Berlin.
constexpr char kShopWeek[] = R"(default = 平时.qsd
mon-fri 08:00-18:00 营业.qsd
mon-fri 11:30-13:30 午餐.qsd priority 2
fri 22:00-02:00 夜间.qsd
daily 09:00-10:00 活动.qsd from 2027-01-20 to 2027-01-21 priority 3
)";

class Scheduled : public ::testing::Test {
protected:
    std::unique_ptr<Agent> MakeAgent(bool connect = true) {
        AgentOptions options;
        options.name = *ParseScreenName(kName);
        options.stateFolder = state.path();
        options.timeZone = QTimeZone("Europe/Berlin");
        auto agent = std::make_unique<Agent>(options, client, control, &clock);
        agent->Start();
        if (connect)
            client.Connect();
        return agent;
    }
    // The data file of the list `name`: one program a list, each its own text.
    static QByteArray List(const QString& name, int programs = 1) {
        return ListOfPrograms(programs, name);
    }
    // `text` published with every list it names (`programs` each), lists first or last.
    void Publish(const char* text, const ListStamp& stamp, bool listsFirst = true,
                 int programs = 1) {
        ScheduleMessage message{stamp, {}, QString::fromUtf8(text)};
        for (const char* name : {"平时.qsd", "营业.qsd", "午餐.qsd", "夜间.qsd", "活动.qsd"})
            if (message.text.contains(QString::fromUtf8(name)))
                message.lists[QString::fromUtf8(name)] =
                    ListDigest(List(QString::fromUtf8(name), programs));
        const auto lists = [&] {
            for (const auto& [name, digest] : message.lists)
                client.Deliver(ScheduleListTopic(*ParseScreenName(kName), digest),
                               List(name, programs), true);
        };
        if (listsFirst)
            lists();
        client.Deliver(kSchedule, WriteScheduleMessage(message), true);
        if (!listsFirst)
            lists();
    }
    ScreenStatus Status() const { return client.LastStatus(kStatus).value_or(ScreenStatus{}); }
    // Until the screen holds `name` (of `programs` programs), as the status says.
    bool Holds(const char* name, int programs = 1) {
        const QString digest = ListDigest(List(QString::fromUtf8(name), programs));
        return SpinUntil([&] { return Status().digest == digest; }, 5000);
    }
    void MoveTo(const char* utc) { clock.Advance(static_cast<int>(clock.now.secsTo(Utc(utc)))); }
    QString Kept() const { return state.filePath("shop1%2Fwindow.schedule"); }

    ControlledClock clock;
    QTemporaryDir state;
    FakeBrokerClient client;
    RecordingControl control;
};

TEST_F(Scheduled, EachBoundaryBringsItsListAndNothingIsSentBetween) {
    struct Step {
        const char* utc;
        const char* list;
    };
    const struct {
        const char* what;
        const char* schedule;
        std::vector<Step> steps;
    } walks[] = {
        {"a week: priorities, a date range that ends, a window across midnight",
         kShopWeek,
         {{"2027-01-20T06:59:00Z", "平时.qsd"}, // Wednesday 07:59 CET
          {"2027-01-20T07:00:00Z", "营业.qsd"},
          {"2027-01-20T08:00:00Z", "活动.qsd"}, // over both, its first day
          {"2027-01-20T09:00:00Z", "营业.qsd"},
          {"2027-01-20T10:30:00Z", "午餐.qsd"}, // over the day's opening hours
          {"2027-01-20T12:30:00Z", "营业.qsd"},
          {"2027-01-20T17:00:00Z", "平时.qsd"},
          {"2027-01-21T08:00:00Z", "活动.qsd"}, // its last day
          {"2027-01-21T09:00:00Z", "营业.qsd"},
          {"2027-01-22T08:30:00Z", "营业.qsd"}, // the range has ended
          {"2027-01-22T21:00:00Z", "夜间.qsd"}, // Friday 22:00
          {"2027-01-23T00:59:00Z", "夜间.qsd"}, // Saturday 01:59
          {"2027-01-23T01:00:00Z", "平时.qsd"}}},
        {"spring: a window starting in the hour the clock skips starts at the skip",
         "default = 平时.qsd\ndaily 02:30-04:00 夜间.qsd\n",
         {{"2027-03-28T00:59:00Z", "平时.qsd"}, // 01:59 CET
          {"2027-03-28T01:00:00Z", "夜间.qsd"}, // 03:00 CEST
          {"2027-03-28T01:59:00Z", "夜间.qsd"},
          {"2027-03-28T02:00:00Z", "平时.qsd"}}},
        {"autumn: the hour the clock repeats runs through twice",
         "default = 平时.qsd\ndaily 02:30-02:45 夜间.qsd\n",
         {{"2027-10-31T00:00:00Z", "平时.qsd"}, // 02:00 CEST
          {"2027-10-31T00:30:00Z", "夜间.qsd"},
          {"2027-10-31T00:45:00Z", "平时.qsd"},
          {"2027-10-31T01:30:00Z", "夜间.qsd"}, // 02:30 CET
          {"2027-10-31T01:45:00Z", "平时.qsd"}}},
    };
    for (const auto& walk : walks) {
        SCOPED_TRACE(walk.what);
        control.log.clear();
        client.published.clear();
        clock.now = Utc(walk.steps.front().utc);
        QDir(Kept()).removeRecursively();
        QFile::remove(state.filePath("shop1%2Fwindow.digest"));
        auto agent = MakeAgent();
        Publish(walk.schedule, {1, clock.now});
        int changes = 0;
        QString before;
        for (const Step& step : walk.steps) {
            SCOPED_TRACE(step.utc);
            MoveTo(step.utc);
            ASSERT_TRUE(Holds(step.list));
            EXPECT_EQ(Status().schedule.list, QString::fromUtf8(step.list));
            changes += before != QString::fromUtf8(step.list);
            before = QString::fromUtf8(step.list);
        }
        SpinFor(50);
        EXPECT_EQ(Sends(control), changes);
    }
}

TEST_F(Scheduled, ItWaitsForTheNextBoundaryAndReportsTheEntryInForce) {
    clock.now = Utc("2027-01-20T06:59:00Z");
    auto agent = MakeAgent();
    Publish(kShopWeek, StampAt(3, "2027-01-20T06:58:00Z"));
    ASSERT_TRUE(Holds("平时.qsd"));
    // One alarm, at the boundary: no look every second.
    EXPECT_EQ(clock.AlarmAt(), Utc("2027-01-20T07:00:00Z"));
    const ScreenStatus::Schedule& shown = Status().schedule;
    EXPECT_EQ(shown.stamp, StampAt(3, "2027-01-20T06:58:00Z"));
    EXPECT_EQ(shown.zone, "Europe/Berlin");
    EXPECT_EQ(shown.line, 0);
    EXPECT_EQ(Status().stamp, shown.stamp); // the next publish is stamped after it
    MoveTo("2027-01-20T07:00:00Z");
    ASSERT_TRUE(Holds("营业.qsd"));
    EXPECT_EQ(Status().schedule.line, 2);
}

TEST_F(Scheduled, ARestartInTheMiddleOfAWindowNeedsNoBroker) {
    clock.now = Utc("2027-01-20T07:30:00Z");
    auto agent = MakeAgent();
    Publish(kShopWeek, {1, clock.now});
    ASSERT_TRUE(Holds("营业.qsd"));
    agent.reset();

    // Back in the same window, nothing goes out; in the next, its list, with no broker.
    clock.now = Utc("2027-01-20T07:45:00Z");
    agent = MakeAgent(false);
    SpinFor(100);
    EXPECT_EQ(Sends(control), 1);
    agent.reset();
    clock.now = Utc("2027-01-20T10:45:00Z");
    agent = MakeAgent(false);
    ASSERT_TRUE(Holds("午餐.qsd"));

    // The broker down at a boundary: the schedule goes on from what it kept.
    MoveTo("2027-01-20T12:30:00Z");
    ASSERT_TRUE(Holds("营业.qsd"));

    // A schedule whose kept list is gone is not run: the screen keeps what it has.
    agent.reset();
    for (const QFileInfo& file : QDir(Kept()).entryInfoList({"*.qsd"}))
        QFile::remove(file.filePath());
    clock.now = Utc("2027-01-20T17:30:00Z");
    control.log.clear();
    agent = MakeAgent(false);
    SpinFor(100);
    EXPECT_EQ(Sends(control), 0);
}

TEST_F(Scheduled, TheNewerOfAListAndASchedulePrevails) {
    clock.now = Utc("2027-01-20T07:30:00Z");
    auto agent = MakeAgent();
    Publish(kShopWeek, StampAt(2, "2027-01-20T07:00:00.000Z"));
    ASSERT_TRUE(Holds("营业.qsd"));

    // An older list is refused and the schedule goes on.
    client.Deliver(kList, WriteListMessage({StampAt(1, "2027-01-20T06:00:00.000Z"), List("旧的")}),
                   true);
    ASSERT_TRUE(SpinUntil([&] { return Status().result == "refused"; }));
    EXPECT_EQ(Status().command, "list");
    EXPECT_TRUE(Status().schedule.stamp.IsSet());

    // A newer one ends it: sent, the schedule dropped from the status and the disk.
    client.Deliver(kList, WriteListMessage({StampAt(3, "2027-01-20T07:31:00.000Z"), List("新的")}),
                   true);
    ASSERT_TRUE(Holds("新的"));
    EXPECT_FALSE(Status().schedule.stamp.IsSet());
    EXPECT_FALSE(QFileInfo::exists(Kept()));
    MoveTo("2027-01-20T10:30:00Z");
    SpinFor(100);
    EXPECT_EQ(Status().digest, ListDigest(List("新的")));

    // The schedule it ended comes back at a reconnect: refused as older; a newer one runs.
    Publish(kShopWeek, StampAt(2, "2027-01-20T07:00:00.000Z"));
    ASSERT_TRUE(SpinUntil([&] { return Status().command == "schedule"; }));
    EXPECT_EQ(Status().result, "refused");
    Publish(kShopWeek, StampAt(4, "2027-01-20T10:31:00.000Z"));
    ASSERT_TRUE(Holds("午餐.qsd"));
    EXPECT_EQ(Status().schedule.stamp, StampAt(4, "2027-01-20T10:31:00.000Z"));
}

TEST_F(Scheduled, AScheduleReplacedWhileAListIsBeingSentIsFollowedOnceTheSendEnds) {
    clock.now = Utc("2027-01-20T07:30:00Z");
    auto agent = MakeAgent();
    bool replaced = false;
    control.onCall = [&](const std::string& entry) {
        if (!replaced && entry.rfind("SendProgram(0,1", 0) == 0) {
            replaced = true;
            Publish("default = 夜间.qsd\n", StampAt(2, "2027-01-20T07:30:01.000Z"), false, 3);
        }
    };
    Publish(kShopWeek, StampAt(1, "2027-01-20T07:30:00.000Z"), true, 3);
    ASSERT_TRUE(Holds("夜间.qsd", 3));
    EXPECT_TRUE(replaced);
    EXPECT_EQ(Status().schedule.stamp, StampAt(2, "2027-01-20T07:30:01.000Z"));
    // The lists of the schedule replaced are not kept.
    EXPECT_EQ(QDir(Kept()).entryList({"*.qsd"}).size(), 1);
}

TEST_F(Scheduled, AScheduleThatCannotRunIsRefusedAndOneWaitsForItsLists) {
    clock.now = Utc("2027-01-20T07:30:00Z");
    auto agent = MakeAgent();
    const QString digest = ListDigest(List("营业.qsd"));
    const QByteArray head =
        R"({"sequence":1,"published":"2027-01-20T07:30:00.000Z","lists":{"营业.qsd":")" +
        digest.toLatin1() + "\"}}\n";
    const QByteArray refused[] = {
        "no stamp line",
        R"({"sequence":1,"published":"2027-01-20T07:30:00.000Z"})"
        "\ndefault = 营业.qsd\n", // no digests
        head + "mon-fri 08:00-25:00 营业.qsd\n",
        head + "default = 平时.qsd\n", // a list it lacks
        head + "\xff\xfe\n",           // no UTF-8
    };
    for (const QByteArray& payload : refused) {
        SCOPED_TRACE(payload.toStdString());
        client.published.clear();
        client.Deliver(kSchedule, payload, true);
        ASSERT_TRUE(SpinUntil([&] { return Status().command == "schedule"; }));
        EXPECT_EQ(Status().result, "refused");
        EXPECT_FALSE(Status().message.isEmpty());
    }
    EXPECT_EQ(Sends(control), 0);

    // The schedule before its list: it runs once the list is in.
    client.published.clear();
    Publish("default = 营业.qsd\n", {2, clock.now}, false);
    ASSERT_TRUE(Holds("营业.qsd"));
    EXPECT_EQ(Status().result, "done");
}

TEST_F(Scheduled, AMoveOfTheWallClockIsFollowedAtOnce) {
    clock.now = Utc("2027-01-20T07:30:00Z"); // 08:30 CET
    auto agent = MakeAgent();
    Publish(kShopWeek, {1, clock.now});
    ASSERT_TRUE(Holds("营业.qsd"));
    const struct {
        int seconds;
        const char* list;
    } jumps[] = {
        {-3600, "平时.qsd"},    // back to 07:30: before the opening
        {4 * 3600, "午餐.qsd"}, // on to 11:30, as after a suspend
    };
    for (const auto& jump : jumps) {
        SCOPED_TRACE(jump.seconds);
        clock.Jump(jump.seconds);
        ASSERT_TRUE(Holds(jump.list));
    }
}

TEST(AgentOptions, TheTimeZoneIsTheSystemsOrTheOneNamed) {
    int status = -1;
    const QStringList base = {"barscreen-agent", "--broker", "mqtt://127.0.0.1", "--name", "a/b",
                              "--port",          "COM1"};
    const std::optional<AgentOptions> system = ReadAgentOptions(base, status);
    ASSERT_TRUE(system);
    EXPECT_EQ(system->timeZone, QTimeZone::systemTimeZone());
    const std::optional<AgentOptions> named =
        ReadAgentOptions(base + QStringList{"--time-zone", "Asia/Shanghai"}, status);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->timeZone.id(), "Asia/Shanghai");
    EXPECT_FALSE(ReadAgentOptions(base + QStringList{"--time-zone", "Mars/Olympus"}, status));
    EXPECT_EQ(status, 1);
}

} // namespace
