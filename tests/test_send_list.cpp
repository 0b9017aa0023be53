// A whole send of a list with no one to ask: the calls of the window's Send all, the first
// failure ending the run or every failure passed over, and what ended it, told for a report.
#include "comm/sending/SendList.h"

#include "data/ProgramSlots.h"
#include "support/ProgramLists.h"
#include "support/RecordingControl.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Both the list send and the window's run get this same target, so their logs can be compared as
// text.
constexpr SendTarget kTarget{2, 4, 192};

// The calls the window's run makes, its questions answered as given, its step called until
// it is over: what the send of the list must make too.
std::vector<std::string> WindowCalls(const ProgramSlots& programs, const CallScript& failures,
                                     bool yes, int from) {
    // A control of its own with a fresh copy of the script: the nth calls are counted here from
    // the start, apart from those of the send under test.
    RecordingControl control;
    control.script = failures;
    ScriptedPrompt prompt;
    // Ten equal answers are more than enough, since no case has more than two failing programs.
    for (int i = 0; i < 10; ++i)
        prompt.replies.push_back({yes, {}});
    SendingRun run(control, prompt, programs);
    // A start that returns false is followed by no step, so the log then holds just what the start
    // itself called.
    if (from < 0 ? run.SendAll(kTarget) : run.SendFrom(from, kTarget))
        while (run.IsRunning())
            run.Step(kTarget);
    return control.log;
}

struct Case {
    const char* what;
    int programs;
    bool powerOn;
    // -1 sends the whole list, led by the power-on program if there is one. From 0 up it is the
    // first position to send, and the power-on program is left out.
    int from;
    bool keepGoing;
    // Counted from zero for each method, the power-on program included. In "failures passed over"
    // call 0 is the power-on program and call 3 is position 2, so 223 and 2 fail and three of the
    // five are sent.
    std::vector<std::pair<const char*, std::size_t>> failing; // call, nth from the start
    SendReport::Result result;
    // Includes the power-on program: three programs and that one make 4.
    int sent;
    // Zero-based numbers, 223 for the power-on program. The messages show one more: 1 is told as
    // 002 and 223 as 224.
    std::vector<int> failed;
    const char* message;
};

} // namespace

TEST(SendList, MakesTheWindowsCallsAndTellsWhatEndedTheRun) {
    // A run opens the port once for the programs and again to finish, so failing OpenPort call 1
    // comes after both programs are sent, while call 0 leaves sent at 0.
    const Case cases[] = {
        {"all sent", 3, true, -1, false, {}, SendReport::Done, 4, {}, ""},
        {"an empty list is finished", 0, false, -1, false, {}, SendReport::Done, 0, {}, ""},
        {"from a position, no power-on program",
         5,
         true,
         3,
         false,
         {},
         SendReport::Done,
         2,
         {},
         ""},
        {"the first failure stops",
         4,
         false,
         -1,
         false,
         {{"SendProgram", 1}},
         SendReport::ProgramFailed,
         1,
         {1},
         "发送节目002失败"},
        {"the power-on program fails",
         2,
         true,
         -1,
         false,
         {{"SendProgram", 0}},
         SendReport::ProgramFailed,
         0,
         {223},
         "发送节目224失败"},
        {"failures passed over",
         4,
         true,
         -1,
         true,
         {{"SendProgram", 0}, {"SendProgram", 3}},
         SendReport::Done,
         3,
         {223, 2},
         ""},
        {"no port",
         2,
         false,
         -1,
         false,
         {{"OpenPort", 0}},
         SendReport::PortFailed,
         0,
         {},
         "不能打开串口!"},
        {"no port for the parameters",
         2,
         false,
         -1,
         false,
         {{"OpenPort", 1}},
         SendReport::PortFailed,
         2,
         {},
         "不能打开串口!"},
        {"parameters refused",
         2,
         false,
         -1,
         false,
         {{"SetProgramCount", 0}},
         SendReport::FinishFailed,
         2,
         {},
         "通讯出错"},
        {"reset refused",
         2,
         false,
         -1,
         false,
         {{"ResetScreen", 0}},
         SendReport::FinishFailed,
         2,
         {},
         "通讯出错!"},
        {"no such position", 2, false, 2, false, {}, SendReport::NoProgram, 0, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramSlots programs;
        LoadPrograms(programs, c.programs, c.powerOn);
        CallScript failures;
        for (const auto& [call, nth] : c.failing)
            failures.FailCall(call, nth);
        RecordingControl control;
        control.script = failures;
        std::vector<int> positions;
        SendOptions options;
        options.from = c.from;
        options.keepGoing = c.keepGoing;
        // A Sent step also comes for a program whose failure was passed over, but none for the
        // power-on program.
        options.onStep = [&](const SendStep& step) {
            if (step.kind == SendStep::Sent)
                positions.push_back(step.position);
        };

        const SendReport report = SendList(control, programs, kTarget, options);

        // keepGoing stands for Yes to every question of the window, and its absence for No to the
        // first.
        EXPECT_EQ(control.log, WindowCalls(programs, failures, c.keepGoing, c.from));
        EXPECT_EQ(report.result, c.result);
        EXPECT_EQ(report.sent, c.sent);
        std::vector<int> failed;
        for (const SendReport::Failure& f : report.failed)
            failed.push_back(f.program);
        EXPECT_EQ(failed, c.failed);
        EXPECT_EQ(report.message, c.message);
        EXPECT_FALSE(control.IsPortOpen());
        if (c.result == SendReport::Done) {
            // From position 3 in a list of five, two steps are due and the last one carries
            // position 5, the length of the list. An empty list gives no step at all.
            const int first = std::max(c.from, 0);
            ASSERT_EQ(positions.size(), static_cast<std::size_t>(c.programs - first));
            EXPECT_TRUE(positions.empty() || positions.back() == c.programs);
        }
    }
}

// Stopped between two programs, the run sends no further program and no finish sequence.
TEST(SendList, AStopEndsTheRunBeforeTheNextProgram) {
    ProgramSlots programs;
    LoadPrograms(programs, 4, false);
    RecordingControl control;
    int sent = 0;
    SendOptions options;
    options.onStep = [&](const SendStep& step) { sent += step.kind == SendStep::Sent; };
    // The condition turns true after the second program. Were it not asked before the third, sent
    // would move on to 3 and the run would reach its finish.
    options.stop = [&] { return sent == 2; };

    const SendReport report = SendList(control, programs, kTarget, options);

    EXPECT_EQ(report.result, SendReport::Stopped);
    EXPECT_EQ(report.sent, 2);
    EXPECT_EQ(
        std::count_if(control.log.begin(), control.log.end(),
                      [](const std::string& call) { return call.starts_with("SendProgram("); }),
        2);
    // ResetScreen belongs to the finish sequence, so its absence shows that the finish was not
    // begun.
    EXPECT_EQ(
        std::find_if(control.log.begin(), control.log.end(),
                     [](const std::string& call) { return call.starts_with("ResetScreen("); }),
        control.log.end());
    EXPECT_FALSE(control.IsPortOpen());
}

// The reason the control gives for a failure is the one it gave at that moment.
TEST(SendList, EachFailureKeepsTheControlsReasonForIt) {
    struct Reasons : RecordingControl {
        std::string reason;
        bool SendProgram(std::uint16_t s, std::uint16_t p, const ProgramRecord& r) override {
            const bool sent = RecordingControl::SendProgram(s, p, r);
            // A success wipes the reason, so a report that asked for it later than the failure
            // would find it gone.
            reason = sent ? "" : "program " + std::to_string(p) + " refused";
            return sent;
        }
        bool OpenPort(std::uint16_t port) override {
            // The finish opens the port again after the last program, so a reason read at the end
            // of the run would be "opened".
            reason = "opened";
            return RecordingControl::OpenPort(port);
        }
        std::string LastError() const override { return reason; }
    } control;
    ProgramSlots programs;
    LoadPrograms(programs, 3, false);
    control.FailCall("SendProgram", 0);
    control.FailCall("SendProgram", 2);
    SendOptions options;
    options.keepGoing = true;

    const SendReport report = SendList(control, programs, kTarget, options);
    ASSERT_EQ(report.failed.size(), 2u);
    EXPECT_EQ(report.failed[0].reason, "program 0 refused");
    EXPECT_EQ(report.failed[1].reason, "program 2 refused");

    // The new failure counts from this point and not from the first run's three calls: program 0
    // goes through and program 1 is refused. Without options the run stops there.
    control.FailCall("SendProgram", 1);
    const SendReport stopped = SendList(control, programs, kTarget);
    EXPECT_EQ(stopped.message, "发送节目002失败");
    EXPECT_EQ(stopped.reason, "program 1 refused");
}
