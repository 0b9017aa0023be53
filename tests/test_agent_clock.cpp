// The agent keeps its screen's clock: the agent in process on a controlled clock, with a fake
// broker client, and the simulated screen on a pseudo-terminal behind a recording tap.
#include "agent/Agent.h"
#include "agent/ClockKeeping.h"
#include "comm/control/ScreenClock.h"
#include "support/ControlledClock.h"
#include "support/FakeBrokerClient.h"
#include "support/FleetRig.h"
#include "support/RecordingControl.h"
#include "support/ScreenLink.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

const QString kName = "shop1/window";
const QString kList = "barscreen/shop1/window/list";
const QString kLive = "barscreen/shop1/window/live";
const QString kStatus = "barscreen/shop1/window/status";
constexpr int kDay = ClockKeeping::kDaySeconds;

// The screen's clock as the agent should set it at `utc`: the local time of the system's zone.
QString LocalClock(const QDateTime& utc) {
    return ClockText(*ClockOf(utc.toTimeZone(QTimeZone::systemTimeZone())));
}

int Calls(const std::vector<std::string>& log, const std::string& call) {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& entry) {
        return entry.rfind(call + "(", 0) == 0;
    }));
}

// Where the last entry that starts with `start` is in `log`; -1: none.
int LastAt(const std::vector<std::string>& log, const std::string& start) {
    for (int i = static_cast<int>(log.size()) - 1; i >= 0; --i)
        if (log[static_cast<std::size_t>(i)].rfind(start, 0) == 0)
            return i;
    return -1;
}

class ClockKept : public ::testing::Test {
protected:
    // The agent on COM1, the screen there with `faults`; without a screen, the tap answers.
    void StartAgent(std::optional<FaultPlan> faults = FaultPlan{}) {
        if (faults) {
            link = std::make_unique<ScreenLink>(*faults);
            tap.forwardTo = link->control.get();
        }
        AgentOptions options;
        options.name = *ParseScreenName(kName);
        options.port.port = 1;
        options.stateFolder = state.path();
        options.timeZone = zone;
        client.published.clear();
        agent = std::make_unique<Agent>(options, client, tap, &clock);
        agent->Start();
        client.Connect();
    }
    ScreenStatus Status() const { return client.LastStatus(kStatus).value_or(ScreenStatus{}); }
    // The clocks the screen took, as its log says them.
    std::vector<QString> ScreenClocks() {
        std::vector<QString> clocks;
        for (const QJsonObject& entry : link->Log())
            if (entry["event"].toString() == "state" && entry["change"].toString() == "clock")
                clocks.push_back(entry["clock"].toString());
        return clocks;
    }
    int ClockFrames(const char* outcome) {
        int n = 0;
        for (const QJsonObject& entry : link->Log())
            if (entry["event"].toString() == "frame" && entry["command"].toString() == "SetClock" &&
                entry["outcome"].toString() == outcome)
                ++n;
        return n;
    }
    void Live(const char* text) {
        client.Deliver(kLive, QStringLiteral(R"({"text":"%1"})").arg(text).toUtf8());
    }

    ControlledClock clock;
    QTimeZone zone = QTimeZone::systemTimeZone();
    QTemporaryDir state;
    FakeBrokerClient client;
    std::unique_ptr<ScreenLink> link;
    RecordingControl tap;
    std::unique_ptr<Agent> agent;
};

TEST_F(ClockKept, SetAtStartAndAgainADayLaterNotBefore) {
    StartAgent();
    ASSERT_TRUE(SpinUntil([&] { return ScreenClocks().size() == 1; }));
    EXPECT_EQ(ScreenClocks()[0], LocalClock(clock.now));
    ASSERT_TRUE(SpinUntil([&] { return !Status().clock.isEmpty(); }));
    EXPECT_EQ(Status().clock, "2027-01-20T08:00:00Z");
    EXPECT_FALSE(Status().clockRefused);

    const QDateTime start = clock.now;
    clock.Advance(kDay - 1);
    SpinFor(300);
    EXPECT_EQ(ScreenClocks().size(), 1u);
    clock.Advance(1);
    ASSERT_TRUE(SpinUntil([&] { return ScreenClocks().size() == 2; }));
    EXPECT_EQ(ScreenClocks()[1], LocalClock(start.addSecs(kDay)));
    ASSERT_TRUE(SpinUntil([&] { return Status().clock == "2027-01-21T08:00:00Z"; }));
}

// The agent's time zone, not the system's, when it is given one.
TEST_F(ClockKept, TheClockIsTheLocalTimeOfTheAgentsZone) {
    zone = QTimeZone("Asia/Shanghai");
    ASSERT_TRUE(zone.isValid());
    StartAgent(std::nullopt);
    ASSERT_TRUE(SpinUntil([&] { return Calls(tap.log, "SetClock") == 1; }));
    EXPECT_EQ(tap.log[static_cast<std::size_t>(LastAt(tap.log, "SetClock"))],
              "SetClock(0,2027-01-20 16:00:00)");
    ASSERT_TRUE(SpinUntil([&] { return Status().clock == "2027-01-20T08:00:00Z"; }));
}

// A screen that fell silent, or hung up its line, and came back (a power loss, a restart):
// the agent sees its call go unanswered and sets the clock again once the screen answers.
TEST_F(ClockKept, SetAgainWhenTheScreenAnswersAfterACallItLeftUnanswered) {
    for (const bool hangUp : {false, true}) {
        SCOPED_TRACE(hangUp ? "hung up" : "silent");
        FaultPlan gone;
        (hangUp ? gone.hangUpAfter : gone.silentAfter) = 1; // past the clock set at start
        StartAgent(gone);
        ASSERT_TRUE(SpinUntil([&] { return ScreenClocks().size() == 1; }));
        clock.Advance(60 * 60);
        Live("请稍候");
        ASSERT_TRUE(SpinUntil([&] { return Status().command == "live"; }));
        ASSERT_NE(Status().result, "done");
        SpinFor(1500); // a set tried meanwhile goes unanswered
        EXPECT_EQ(ScreenClocks().size(), 1u);

        link->Replug();
        ASSERT_TRUE(SpinUntil([&] { return ScreenClocks().size() == 2; }, 20000));
        EXPECT_EQ(ScreenClocks()[1], LocalClock(clock.now));
        ASSERT_TRUE(SpinUntil([&] { return Status().clock == "2027-01-20T09:00:00Z"; }));
        agent.reset();
        clock.now = clock.now.addSecs(-60 * 60);
    }
}

TEST_F(ClockKept, AnOldScreenThatRefusesIsAskedOnceAndAgainTheNextDay) {
    FaultPlan old;
    old.noClock = true;
    StartAgent(old);
    ASSERT_TRUE(SpinUntil([&] { return Status().clockRefused; }));
    EXPECT_TRUE(Status().clock.isEmpty());
    // Its lists go on as before.
    client.Deliver(kList, ListOfPrograms(1, "旧屏"), true);
    ASSERT_TRUE(SpinUntil([&] { return Status().command == "list"; }));
    EXPECT_EQ(Status().result, "done");
    SpinFor(2500); // past the retries of an unanswered set
    EXPECT_EQ(ClockFrames("refused"), 1);

    clock.Advance(kDay);
    ASSERT_TRUE(SpinUntil([&] { return ClockFrames("refused") == 2; }));
    SpinFor(300);
    EXPECT_EQ(ClockFrames("refused"), 2);
    EXPECT_TRUE(Status().clockRefused);
}

TEST_F(ClockKept, ASetDueDuringAListWaitsForItsEnd) {
    StartAgent(std::nullopt);
    ASSERT_TRUE(SpinUntil([&] { return Calls(tap.log, "SetClock") == 1; }));
    // A live between two programs goes unanswered: the screen answers the next program, and
    // its clock is owed from then on.
    tap.onCall = [&](const std::string& entry) {
        if (entry.rfind("SendProgram(0,1,", 0) == 0) {
            tap.Fail("LivePlay");
            Live("插一条");
        }
    };
    client.Deliver(kList, ListOfPrograms(4, "节目"), true);
    ASSERT_TRUE(SpinUntil([&] { return Calls(tap.log, "SetClock") == 2; }));
    // The live went between two programs; the clock after the list's finish.
    EXPECT_GT(LastAt(tap.log, "LivePlay"), LastAt(tap.log, "SendProgram(0,1,"));
    EXPECT_LT(LastAt(tap.log, "LivePlay"), LastAt(tap.log, "SendProgram(0,3,"));
    EXPECT_GT(LastAt(tap.log, "SetClock"), LastAt(tap.log, "ResetScreen"));
}

// The host's clock stepped back by a day (a wrong clock put right): the screen, set from the
// wrong one, is set again at the agent's next call instead of a day and more later.
TEST_F(ClockKept, AStepBackOfTheHostsClockSetsTheScreenAgain) {
    StartAgent(std::nullopt);
    ASSERT_TRUE(SpinUntil([&] { return Calls(tap.log, "SetClock") == 1; }));
    clock.now = clock.now.addSecs(-kDay);
    SpinFor(200);
    EXPECT_EQ(Calls(tap.log, "SetClock"), 1);
    Live("改时间了");
    ASSERT_TRUE(SpinUntil([&] { return Calls(tap.log, "SetClock") == 2; }));
    EXPECT_EQ(tap.log[static_cast<std::size_t>(LastAt(tap.log, "SetClock"))],
              "SetClock(0," + LocalClock(clock.now).toStdString() + ")");
}

// In a zone with daylight-saving time the screen is set at the change, not up to a day later.
TEST(ClockKeeping, SetsTheScreenAtAChangeOfTheZonesOffset) {
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    for (const char* before : {"2027-03-28T00:30:00Z", "2027-10-31T00:30:00Z"}) {
        SCOPED_TRACE(before);
        ControlledClock clock;
        clock.now = QDateTime::fromString(before, Qt::ISODate);
        RecordingControl control;
        ClockKeeping keeper(control, clock, 1, 0, berlin, kName);
        keeper.Start();
        ASSERT_TRUE(SpinUntil([&] { return Calls(control.log, "SetClock") == 1; }));
        clock.Advance(29 * 60);
        SpinFor(100);
        EXPECT_EQ(Calls(control.log, "SetClock"), 1);
        clock.Advance(60);
        ASSERT_TRUE(SpinUntil([&] { return Calls(control.log, "SetClock") == 2; }));
        const QString local = ClockText(*ClockOf(clock.now.toTimeZone(berlin)));
        EXPECT_EQ(control.log[static_cast<std::size_t>(LastAt(control.log, "SetClock"))],
                  "SetClock(0," + local.toStdString() + ")");
    }
}

} // namespace
