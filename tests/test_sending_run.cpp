// The sending run on its own, driven as a headless sender drives it: the step called in a
// loop, at the line's own speed, questions answered by a script.
#include "comm/sending/SendingRun.h"

#include "comm/protocol/ProgramImage.h"
#include "data/ProgramSlots.h"
#include "support/ProgramLists.h"
#include "support/RecordingControl.h"
#include "support/ScreenLink.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Tests of a sending run, which sends a list of programs to a screen one step at a time and then
// closes with a finishing step. Most tests use a control that logs each call and fails chosen
// ones, with a prompt answering from a script; one drives a real control against a simulated
// screen. Each arms its failures and answers first, starts a command, calls the step until the run
// is over, then checks the step kinds, the call log, the prompts and the failures kept. The shared
// target gives port 3, screen 7 and width 160, which is why logged calls read OpenPort(3) or
// SetScreenWidth(7,160).
constexpr SendTarget kTarget{3, 7, 160};

// Runs the step until the run is over; the kinds of the steps taken.
std::vector<SendStep::Kind> RunToTheEnd(SendingRun& run, SendStep& last) {
    // The cap of 300 steps makes a run that never ends fail the checks instead of hanging the
    // test. If no run is under way, the list comes back empty and `last` is left as it was.
    std::vector<SendStep::Kind> kinds;
    while (run.IsRunning() && kinds.size() < 300) {
        last = run.Step(kTarget);
        kinds.push_back(last.kind);
    }
    return kinds;
}

} // namespace

class Run : public ::testing::Test {
protected:
    int Calls(const std::string& method) const {
        return static_cast<int>(
            std::count_if(control.log.begin(), control.log.end(), [&](const std::string& call) {
                // The bracket is part of the match, so counting "SendProgram" cannot pick up a
                // longer name that begins the same way. Searching back from position 0 tests only
                // the start of the logged call.
                return call.rfind(method + "(", 0) == 0;
            }));
    }

    // Members are built in the order declared, so these three must stay above the run that is
    // constructed from them. Tests load programs and arm failures after that, and the run still
    // sees them.
    ProgramSlots programs;
    RecordingControl control;
    ScriptedPrompt prompt;
    SendingRun run{control, prompt, programs};
};

TEST_F(Run, AnswerNoStopsAtTheFirstFailedProgram) {
    LoadPrograms(programs, 10);
    // Calls are counted from 0, so this fails the send of program 3, which the question shows
    // counted from 1 as 004. The failure armed at 6 would be noticed only if the run went on after
    // the No.
    control.FailCall("SendProgram", 3);
    control.FailCall("SendProgram", 6);
    ASSERT_TRUE(run.SendAll(kTarget));
    SendStep last;
    const std::vector<SendStep::Kind> kinds = RunToTheEnd(run, last);

    // Three programs sent, then the step whose failure is answered No: that same step ends the run
    // as Stopped.
    EXPECT_EQ(kinds.size(), 4u);
    EXPECT_EQ(last.kind, SendStep::Stopped);
    EXPECT_EQ(run.FailedPrograms(), std::vector<int>{3});
    ASSERT_EQ(prompt.shown.size(), 1u) << "unanswered questions are No";
    EXPECT_EQ(prompt.shown[0].text, "发送节目004失败, 继续下面的发送吗?");
    EXPECT_EQ(control.log.back(), "ClosePort()");
    EXPECT_EQ(Calls("SetProgramCount") + Calls("ResetScreen"), 0) << "no finish after a stop";
}

TEST_F(Run, AnswerYesSendsOnAndNamesEachFailure) {
    LoadPrograms(programs, 10);
    PutText(programs.m_slots[ProgramSlots::kSlotPowerOn], "ON");
    programs.m_bPowerOn = 1;
    // The power-on program goes out first and takes call 0, so list program n is call n + 1. Calls
    // 0, 4 and 7 are therefore programs 223, 3 and 6.
    for (std::size_t nth : {0, 4, 7})
        control.FailCall("SendProgram", nth);
    for (int k = 0; k < 3; ++k)
        prompt.Yes();
    ASSERT_TRUE(run.SendAll(kTarget));
    SendStep last;
    const std::vector<SendStep::Kind> kinds = RunToTheEnd(run, last);

    // Eleven programs are sent, but the power-on program has no step of its own: ten steps for the
    // list and one to finish. A failure answered Yes still counts as a Sent step.
    ASSERT_EQ(kinds.size(), 11u);
    EXPECT_TRUE(std::all_of(kinds.begin(), kinds.end() - 1,
                            [](SendStep::Kind k) { return k == SendStep::Sent; }));
    EXPECT_EQ(last.kind, SendStep::Finished);
    EXPECT_TRUE(last.done);
    EXPECT_EQ(run.FailedPrograms(), (std::vector<int>{223, 3, 6}));
    // One call for each program: a failed one is passed over after the Yes, not tried again.
    EXPECT_EQ(Calls("SendProgram"), 11);
    EXPECT_EQ(control.log.back(), "ClosePort()");
    // The count told to the screen is that of the list, 10, without the power-on program.
    EXPECT_EQ(std::count(control.log.begin(), control.log.end(), "SetProgramCount(7,10)"), 1);
    EXPECT_EQ(Calls("ResetScreen"), 1);

    // The next run starts with no failure named.
    ASSERT_TRUE(run.SendFrom(8, kTarget));
    RunToTheEnd(run, last);
    EXPECT_TRUE(run.FailedPrograms().empty());
}

TEST_F(Run, EachSentStepSaysWhereTheRunStandsOfTheWholeList) {
    LoadPrograms(programs, 4);
    ASSERT_TRUE(run.SendFrom(1, kTarget));
    std::vector<std::pair<int, int>> progress; // position, percent
    SendStep step;
    // The assignment inside the condition keeps the step that ended the loop, so its kind can be
    // checked below.
    while ((step = run.Step(kTarget)).kind == SendStep::Sent) {
        EXPECT_EQ(step.count, 4);
        progress.emplace_back(step.position, step.percent);
    }
    // The start position counts from 0 but the reported one from 1, and programs before the start
    // count as done: starting at 1 of 4, the first step reports 2 and 2 * 100 / 4 = 50.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{2, 50}, {3, 75}, {4, 100}}));
    EXPECT_EQ(step.kind, SendStep::Finished);
    EXPECT_EQ(run.Step(kTarget).kind, SendStep::Idle);
}

// A failed finish is reported, and the step still ends the run.
TEST_F(Run, FinishThatFailsEndsTheRunAndSaysSo) {
    LoadPrograms(programs, 1);
    control.FailCall("SetScreenWidth", 0);
    ASSERT_TRUE(run.SendAll(kTarget));
    SendStep last;
    RunToTheEnd(run, last);
    EXPECT_EQ(last.kind, SendStep::Finished);
    EXPECT_FALSE(last.done);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, "通讯出错");
    EXPECT_FALSE(run.IsRunning());
}

TEST_F(Run, AStepInsideItsOwnQuestionDoesNothing) {
    LoadPrograms(programs, 3);
    control.FailCall("SendProgram", 1);
    prompt.Yes();
    std::vector<SendStep::Kind> inside;
    // Calls the step again while the question is still open, as an event loop might. It must
    // answer Busy and send nothing, or the count of three sends below would not hold.
    prompt.whileOpen = [&](const Prompt&) { inside.push_back(run.Step(kTarget).kind); };
    ASSERT_TRUE(run.SendAll(kTarget));
    SendStep last;
    RunToTheEnd(run, last);
    EXPECT_EQ(inside, std::vector<SendStep::Kind>{SendStep::Busy});
    EXPECT_EQ(Calls("SendProgram"), 3);
    EXPECT_EQ(last.kind, SendStep::Finished);
}

// A headless caller may name any position: one that is not a line does nothing at all.
TEST_F(Run, PositionsThatAreNoLineDoNothing) {
    LoadPrograms(programs, 3);
    // With the port set to fail, a false result could also mean that opening was tried. The empty
    // log and the absence of any message show that the position was refused before that.
    control.Fail("OpenPort", 10);
    // With three programs the lines are 0 to 2, so 3 is the first position past the end.
    for (int position : {-1, 3, 224, 100000}) {
        EXPECT_FALSE(run.SendFrom(position, kTarget)) << position;
        EXPECT_FALSE(run.InsertPlay(position, kTarget)) << position;
        EXPECT_FALSE(run.LivePlay(position, kTarget)) << position;
    }
    EXPECT_TRUE(control.log.empty());
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(run.Step(kTarget).kind, SendStep::Idle);
}

// The whole Send all over the real control and a pseudo-terminal to the simulated screen,
// the step called as fast as the line takes it.
TEST(RunOverTheLine, SendAllReachesTheScreen) {
    // The simulated screen has address 5 and no line faults. The target below must name the same
    // address, since a screen ignores frames meant for another.
    ScreenLink link({}, 5);
    ASSERT_TRUE(link.control);
    ProgramSlots programs;
    programs.m_slots[0] = MakeProgram("今日特价 ABC", {1, 1, 2, 2, 0, 0, 3, 3});
    programs.m_slots[1] = MakeProgram("Hello, 条屏!", {2}, 2, 3, 250);
    programs.m_slots[2] = MakeProgram("营业时间 8:00-22:00", {0, 1, 2, 3}, 4, 255, 50);
    programs.m_slots[ProgramSlots::kSlotPowerOn] = MakeProgram("欢迎光临", {0, 0, 2, 2}, 3);
    programs.m_bPowerOn = 1;
    // The slots were filled directly, so the list is rebuilt from them before the run starts.
    programs.RebuildList(0);
    ScriptedPrompt prompt;
    SendingRun run(*link.control, prompt, programs);
    const SendTarget target{1, 5, 192};

    ASSERT_TRUE(run.SendAll(target));
    SendStep last;
    while (run.IsRunning())
        last = run.Step(target);

    EXPECT_EQ(last.kind, SendStep::Finished);
    EXPECT_TRUE(last.done) << link.control->LastError();
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_FALSE(link.control->IsPortOpen());
    link.line->WithEngine([&](ScreenEngine& e) {
        const ScreenState& s = e.State();
        // Three, not four: the power-on program is stored apart from the counted ones.
        EXPECT_EQ(s.count, 3);
        EXPECT_EQ(s.width, 192);
        auto sameAsSent = [](const ProgramRecord& stored, const ProgramRecord& sent) {
            // What the screen stores is the received form of a record, which may differ from the
            // one edited, so the sent record is converted before the bytes are compared.
            const ProgramRecord received = program_image::AsReceived(sent);
            return std::memcmp(&stored, &received, sizeof received) == 0;
        };
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(sameAsSent(s.programs[k], programs.m_slots[k])) << k;
        EXPECT_TRUE(sameAsSent(s.powerOn, programs.m_slots[ProgramSlots::kSlotPowerOn]));
    });
}

// Each failure is kept with its kind and the control's reason when it failed, which a close
// of the port afterwards does not change; a new command starts with none.
TEST(RunFailures, EachIsKeptWithItsKindAndTheReasonOfItsMoment) {
    struct ReasonedControl : RecordingControl {
        std::string reason;
        std::string LastError() const override { return reason; }
    };
    enum Command { All, Reset, Live, Insert };
    struct Case {
        const char* what;
        Command command;
        bool powerOn;
        std::vector<std::pair<const char*, std::size_t>> failing; // call, nth from the start
        std::vector<RunFailure::Kind> kinds;
        // One number for each failure, in order; -1 stands for a failure that belongs to no single
        // program.
        std::vector<int> programs;
        const char* reason; // of the last failure
    };
    // The number beside a call picks which use of it fails. OpenPort 1 is the second opening, made
    // for the parameters once the programs are sent. SetScreenWidth 1 is the second width, sent
    // with the reset, so it counts as ResetFailed where the first would belong to the parameters.
    const Case cases[] = {
        {"port", All, false, {{"OpenPort", 0}}, {RunFailure::PortNotOpened}, {-1}, "OpenPort(3)"},
        {"power-on program",
         All,
         true,
         {{"SendProgram", 0}},
         {RunFailure::ProgramFailed},
         {223},
         "SendProgram(7,223,ON)"},
        {"programs passed over, then the parameters",
         All,
         false,
         {{"SendProgram", 0}, {"SendProgram", 1}, {"SetProgramCount", 0}},
         {RunFailure::ProgramFailed, RunFailure::ProgramFailed, RunFailure::ParametersFailed},
         {0, 1, -1},
         "SetProgramCount(7,2)"},
        {"port for the parameters",
         All,
         false,
         {{"OpenPort", 1}},
         {RunFailure::PortNotOpened},
         {-1},
         "OpenPort(3)"},
        {"width of the reset after a run",
         All,
         false,
         {{"SetScreenWidth", 1}},
         {RunFailure::ResetFailed},
         {-1},
         "SetScreenWidth(7,160)"},
        {"reset",
         Reset,
         false,
         {{"ResetScreen", 0}},
         {RunFailure::ResetFailed},
         {-1},
         "ResetScreen(7)"},
        {"live", Live, false, {{"LivePlay", 0}}, {RunFailure::PlayFailed}, {-1}, "LivePlay(7,P1)"},
        {"insert-play's port",
         Insert,
         false,
         {{"OpenPort", 0}},
         {RunFailure::PortNotOpened},
         {-1},
         "OpenPort(3)"},
    };
    for (const Case& c : cases) {
        ProgramSlots programs;
        LoadPrograms(programs, 2);
        PutText(programs.m_slots[ProgramSlots::kSlotPowerOn], "ON");
        programs.m_bPowerOn = c.powerOn ? 1 : 0;
        ReasonedControl control;
        // A successful call empties the reason, as a later close of the port would. The run passes
        // only if it copies the reason at the moment of failure.
        control.onResult = [&](const std::string& call, bool ok) {
            control.reason = ok ? "" : call;
        };
        for (const auto& [call, nth] : c.failing)
            control.FailCall(call, nth);
        ScriptedPrompt prompt;
        // Enough Yes answers for the longest case, which has three failures.
        for (int k = 0; k < 3; ++k)
            prompt.Yes();
        SendingRun run(control, prompt, programs);
        SendStep last;
        switch (c.command) {
        case All:
            // A start that fails returns false and leaves nothing to step through, but its failure
            // is still kept and checked below.
            if (run.SendAll(kTarget))
                RunToTheEnd(run, last);
            break;
        case Reset:
            EXPECT_FALSE(run.ResetScreen(kTarget)) << c.what;
            break;
        case Live:
            EXPECT_FALSE(run.LivePlay(1, kTarget)) << c.what;
            break;
        case Insert:
            EXPECT_FALSE(run.InsertPlay(programs.m_slots[0], kTarget)) << c.what;
            break;
        }
        std::vector<RunFailure::Kind> kinds;
        std::vector<int> numbers;
        for (const RunFailure& f : run.Failures()) {
            kinds.push_back(f.kind);
            numbers.push_back(f.program);
        }
        EXPECT_EQ(kinds, c.kinds) << c.what;
        EXPECT_EQ(numbers, c.programs) << c.what;
        // An assertion, not an expectation, because the last element is read next and an empty
        // list has none.
        ASSERT_FALSE(run.Failures().empty()) << c.what;
        EXPECT_EQ(run.Failures().back().reason, c.reason) << c.what;
        ASSERT_FALSE(prompt.shown.empty()) << c.what;
        // The message kept with the failure is the very text the user was shown last.
        EXPECT_EQ(run.Failures().back().message, prompt.shown.back().text.toStdString()) << c.what;

        // Drops the planned failures so that the reset can succeed. The list must then be empty
        // because a new command began, not because the object is new.
        control.script = {};
        EXPECT_TRUE(run.ResetScreen(kTarget)) << c.what;
        EXPECT_TRUE(run.Failures().empty()) << c.what;
    }
}
