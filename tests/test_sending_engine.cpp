/*
 * Gives the main window its send, reset, insert-play and live-play commands and checks what the
 * control, the user and the title bar get to see. The first suite puts the recording control in
 * front of four kinds of rig and checks what must hold with each; the second uses the recording
 * control alone and compares calls, messages and titles, merged into one trace, with a written
 * one. A test loads the slots, issues a command, which opens the port and sends a power-on program
 * if due, and then lets ticks do the rest. Between ticks m_nSendIndex holds the next position, or
 * -1 when no run is on.
 */
#include "support/ControlRig.h"
#include "support/ProgramLists.h"
#include "support/QtPrinters.h"
#include "support/SerialControlRig.h"
#include "support/WindowFixture.h"
#include "support/WindowRun.h"

#include "app/ControlFace.h"
#include "app/TextConvertDlg.h"
#include "res/Menu.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>

#include <QEventLoop>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The expected traces spell this number and the width out as 7 and 160, so a change here has to be
// made in their texts too.
constexpr std::uint16_t kScreen = 7;
constexpr std::uint16_t kWidth = 160;

using window_run::Issue;
using window_run::kInsertPlayButton;
using window_run::kLivePlayButton;
using window_run::RunUntilIdle;

using Trace = std::vector<std::string>;

// The sending tests' list in the window, the given line selected and shown.
void LoadPrograms(CBarScreenDlg& w, int count, int selected) {
    // The slots are written behind the window's back, so the list must be rebuilt to match. Tests
    // also call this in the middle of a run to change the list under it.
    PutPrograms(w.m_slots, count);
    w.RebuildList(selected, 1);
}

// Sets both the record and the window's flag for it. The tests call it after LoadPrograms and
// before the command.
void SetPowerOnProgram(CBarScreenDlg& w) {
    PutPowerOnProgram(w.m_slots);
    w.m_bPowerOn = 1;
}

// Counts the ticks that reach the window.
class TickCounter : public QObject {
public:
    explicit TickCounter(CBarScreenDlg& w) : m_window(w) { w.installEventFilter(this); }
    int count = 0;
    std::function<void()> onTick;

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        // Timer events of other timers on the window are passed over by comparing the id. A test
        // that calls OnTimer directly posts no event and is not counted.
        if (target == &m_window && event->type() == QEvent::Timer &&
            static_cast<QTimerEvent*>(event)->timerId() == static_cast<int>(m_window.m_nTimer)) {
            ++count;
            // The hook runs before the window gets the tick, because a filter sees the event
            // first.
            if (onTick)
                onTick();
        }
        // False lets the event go on to the window, so counting does not hold up the run.
        return false;
    }

private:
    CBarScreenDlg& m_window;
};

QString BackTitle(const CBarScreenDlg& w) {
    return QString("中文条屏 V1.22 - [%1]").arg(QString::fromUtf8(w.m_szFilePath));
}

// The percentage is expected rounded down: after one of three programs 33, after two 66.
QString Progress(int percent) {
    return QString("%1% 已发送").arg(percent);
}

} // namespace

// ---- What the engine does with any control that keeps the control's contract. The fixture's
// recording control is a tap in front of the rig's control, so the calls the engine made are
// known whatever control answers them.

class SendingBehaviour : public WindowFixture,
                         public ::testing::WithParamInterface<ControlRigKind> {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // Each test gets a rig of its own, linked behind the recording control before the window
        // opens.
        rig = GetParam().make();
        control.forwardTo = &rig->Control();
        Open();
        dlg->m_nScreenNo = kScreen;
        dlg->m_nWidth = kWidth;
        // The port number comes from the rig, so tests that expect an OpenPort call build its text
        // from rig->Port().
        dlg->m_nCommPort = rig->Port();
        // Connected last, so titles set while the window opens are not in the list.
        QObject::connect(dlg.get(), &QWidget::windowTitleChanged,
                         [this](const QString& t) { titles << t; });
    }
    // rig and titles are members of this class and would be destroyed before the base class's
    // window, which may still close the port through the rig. The window is therefore destroyed
    // first.
    void TearDown() override { dlg.reset(); }

    int Calls(const std::string& method) const {
        int n = 0;
        for (const std::string& call : control.log)
            n += call.rfind(method + "(", 0) == 0;
        return n;
    }
    int Count(const std::string& call) const {
        return static_cast<int>(std::count(control.log.begin(), control.log.end(), call));
    }
    // To be called once the list is loaded and before the command, since it also clears the
    // modified flag that ExpectDataUntouched expects to find still zero.
    void Snapshot() {
        std::memcpy(before, dlg->m_slots, sizeof before);
        dlg->m_bModified = 0;
    }
    void ExpectDataUntouched() const {
        EXPECT_EQ(std::memcmp(before, dlg->m_slots, sizeof before), 0);
        EXPECT_EQ(dlg->m_bModified, 0);
    }

    std::unique_ptr<ControlRig> rig;
    QStringList titles;
    // Filled by Snapshot; ExpectDataUntouched has no meaning before that.
    ProgramRecord before[CBarScreenDlg::kSlots];
};

TEST_P(SendingBehaviour, SendAllSendsEachProgramOnItsOwnTickAndSetsTheTitleBack) {
    CBarScreenDlg& w = *dlg;
    LoadPrograms(w, 3, 2);
    Snapshot();
    // What the list and the editor show when each program goes out.
    std::vector<std::pair<int, std::string>> shownAtSend;
    control.onCall = [&](const std::string& call) {
        if (call.rfind("SendProgram(", 0) == 0)
            shownAtSend.emplace_back(w.m_lbPrograms.GetCurSel(), w.m_edText.GetWindowText());
    };
    Issue(w, res::kCmdSendAll);
    // The command has only started the run: position 0 is still to be sent, on the first tick.
    EXPECT_EQ(w.m_nSendIndex, 0);
    ASSERT_TRUE(RunUntilIdle(w));

    EXPECT_EQ(titles, QStringList({Progress(33), Progress(66), Progress(100), BackTitle(w)}));
    EXPECT_EQ(shownAtSend,
              (std::vector<std::pair<int, std::string>>{{2, "P2"}, {1, "P1"}, {2, "P2"}}))
        << "the run never selects its first program";
    EXPECT_EQ(w.m_lbPrograms.GetCurSel(), 2) << "the last program stays selected";
    EXPECT_EQ(Calls("SendProgram"), 3);
    EXPECT_EQ(Calls("ResetScreen"), 1);
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_FALSE(rig->Control().IsPortOpen());
    ExpectDataUntouched();
}

TEST_P(SendingBehaviour, EditorShowsTheNextProgramAlsoWhenNoLineWasSelected) {
    CBarScreenDlg& w = *dlg;
    LoadPrograms(w, 2, 0);
    w.m_lbPrograms.SetCurSel(-1);
    Snapshot();
    Issue(w, res::kCmdSendAll);
    // Two ticks for the programs and a third for the finish.
    for (int t = 0; t < 3; ++t)
        w.OnTimer();
    EXPECT_EQ(w.m_lbPrograms.GetCurSel(), 1);
    EXPECT_EQ(w.m_edText.GetWindowText(), "P1");
    EXPECT_EQ(w.m_bEditArmed, 1) << "the user's typing is stored from the first key on";
    ExpectDataUntouched();
}

TEST_P(SendingBehaviour, SendFromCurrentStartsAtTheSelectedProgram) {
    CBarScreenDlg& w = *dlg;
    LoadPrograms(w, 10, 5);
    Issue(w, res::kCmdSendFromCurrent);
    EXPECT_EQ(w.m_nSendIndex, 5);
    w.OnTimer();
    // Progress is measured against the whole list and not against the part sent: position 5 is the
    // sixth of ten, so the first title is 60%.
    EXPECT_EQ(titles, QStringList({Progress(60)}));
    EXPECT_EQ(w.m_lbPrograms.GetCurSel(), 6);
    EXPECT_EQ(w.m_edText.GetWindowText(), "P6");
    ASSERT_TRUE(RunUntilIdle(w));
    EXPECT_EQ(titles, QStringList({Progress(60), Progress(70), Progress(80), Progress(90),
                                   Progress(100), BackTitle(w)}));
    EXPECT_EQ(Calls("SendProgram"), 5);
}

TEST_P(SendingBehaviour, FailedProgramGoesOnAfterYesAndEndsTheRunAfterNo) {
    CBarScreenDlg& w = *dlg;
    LoadPrograms(w, 10, 0);
    Snapshot();
    // Calls are counted from zero and there is no power-on program, so calls 4 and 7 are positions
    // 4 and 7, named 005 and 008 in the questions.
    rig->FailCall("SendProgram", 4);
    rig->FailCall("SendProgram", 7);
    prompt.Yes();
    prompt.No();
    Issue(w, res::kCmdSendAll);
    // The run ends on the eighth tick. The four ticks left over must add no call, title or
    // question.
    for (int t = 0; t < 12; ++t)
        w.OnTimer();

    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(prompt.shown[0].kind, Prompt::Question);
    EXPECT_EQ(prompt.shown[0].text, "发送节目005失败, 继续下面的发送吗?");
    EXPECT_EQ(prompt.shown[0].caption, "发送节目");
    EXPECT_EQ(prompt.shown[1].text, "发送节目008失败, 继续下面的发送吗?");
    // The failed program answered with Yes still gets its progress title: 40% comes from position
    // 3 and 50% from the failed position 4.
    EXPECT_EQ(titles.mid(3, 2), QStringList({Progress(40), Progress(50)}));
    // Position 7 failed and was answered with No, so 80% is not shown and the 70% of position 6
    // remains.
    EXPECT_EQ(titles.back(), Progress(70)) << "a stopped run keeps its progress title";
    EXPECT_EQ(w.m_nSendIndex, -1);
    EXPECT_EQ(Calls("SendProgram"), 8);
    EXPECT_EQ(Calls("SetProgramCount") + Calls("ResetScreen"), 0) << "no finish after a stop";
    EXPECT_FALSE(rig->Control().IsPortOpen());
    ExpectDataUntouched();
}

TEST_P(SendingBehaviour, StoppedPowerOnProgramStartsNoRun) {
    CBarScreenDlg& w = *dlg;
    LoadPrograms(w, 3, 0);
    SetPowerOnProgram(w);
    Snapshot();
    // Call 0 is the power-on program, number 223, which the command sends itself before any tick.
    // The question shows it as 224.
    rig->FailCall("SendProgram", 0);
    prompt.No();
    Issue(w, res::kCmdSendAll);
    for (int t = 0; t < 3; ++t)
        w.OnTimer();

    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, "发送节目224失败, 继续下面的发送吗?");
    EXPECT_EQ(w.m_nSendIndex, -1);
    EXPECT_EQ(Calls("SendProgram"), 1);
    // The power-on program has no share in the progress, so no title may have changed.
    EXPECT_TRUE(titles.isEmpty());
    EXPECT_FALSE(rig->Control().IsPortOpen());
    ExpectDataUntouched();
}

TEST_P(SendingBehaviour, ListScrollsWhenTheRunReachesEightPastTheTop) {
    CBarScreenDlg& w = *dlg;
    w.show();
    LoadPrograms(w, 60, 0);
    Issue(w, res::kCmdSendAll);
    std::vector<int> tops;
    for (int t = 0; t < 18; ++t) {
        w.OnTimer();
        tops.push_back(w.m_lbPrograms.GetTopIndex());
    }
    // After the send of position k the run stands at k + 1.
    const std::vector<int> expected = {0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8, 16, 16, 16};
    EXPECT_EQ(tops, expected);
    EXPECT_EQ(w.m_lbPrograms.GetCurSel(), 18);
}

TEST_P(SendingBehaviour, RunFollowsProgramsAddedAndRemovedOnTheWay) {
    CBarScreenDlg& w = *dlg;
    LoadPrograms(w, 3, 0);
    Issue(w, res::kCmdSendAll);
    w.OnTimer();
    LoadPrograms(w, 5, 1); // two more
    // Position 0 went out as one of three, 33%. Position 1 is then the second of five, 40%, and
    // four sends and the finish take these five ticks.
    for (int t = 0; t < 5; ++t)
        w.OnTimer();
    EXPECT_EQ(w.m_nSendIndex, -1);
    EXPECT_EQ(titles, QStringList({Progress(33), Progress(40), Progress(60), Progress(80),
                                   Progress(100), BackTitle(w)}));
    EXPECT_EQ(Calls("SendProgram"), 5);
    EXPECT_EQ(Count("SetProgramCount(7,5)"), 1);

    titles.clear();
    control.log.clear();
    Issue(w, res::kCmdSendAll);
    w.OnTimer();
    w.OnTimer();
    LoadPrograms(w, 2, 0); // three fewer, the run is past the end
    // The run stands at position 2 of a list that now ends at 1, so this tick sends no program and
    // goes straight to the finish.
    w.OnTimer();
    EXPECT_EQ(w.m_nSendIndex, -1);
    EXPECT_EQ(titles, QStringList({Progress(20), Progress(40), BackTitle(w)}));
    EXPECT_EQ(Count("SetProgramCount(7,2)"), 1) << "the count of that moment";
}

TEST_P(SendingBehaviour, TicksInsideTheStepsOwnQuestionDoNothing) {
    CBarScreenDlg& w = *dlg;
    LoadPrograms(w, 5, 0);
    rig->FailCall("SendProgram", 2);
    prompt.Yes();
    TickCounter ticks(w);
    int ticksInside = 0;
    // Starting values that no run can yield, so the checks below fail if the question was never
    // opened.
    int sendsInside = -1;
    int indexInside = -2;
    QString titleInside;
    std::size_t promptsInside = 0;
    prompt.whileOpen = [&](const Prompt& p) {
        if (p.kind != Prompt::Question)
            return;
        // The question box's own loop: real ticks reach the window while it is open.
        const int sendsBefore = Calls("SendProgram");
        const int start = ticks.count;
        QEventLoop box;
        // The fourth tick asks the loop to quit, but it still reaches the window afterwards, so
        // all four are tried on the waiting step.
        ticks.onTick = [&] {
            if (ticks.count - start >= 4)
                box.quit();
        };
        // Ends the loop after five seconds if the ticks stay away. The test then fails on the tick
        // count and does not hang.
        QTimer::singleShot(5000, &box, &QEventLoop::quit);
        box.exec();
        // The hook refers to box and start, which end with this call, so it must be gone before
        // the run ticks on.
        ticks.onTick = nullptr;
        ticksInside = ticks.count - start;
        sendsInside = Calls("SendProgram") - sendsBefore;
        indexInside = w.m_nSendIndex;
        titleInside = w.windowTitle();
        promptsInside = prompt.shown.size();
    };
    Issue(w, res::kCmdSendAll);
    ASSERT_TRUE(RunUntilIdle(w));

    EXPECT_GE(ticksInside, 4);
    EXPECT_EQ(sendsInside, 0);
    // The step is not over until the question is answered: the index still names the failed
    // position 2, and the title still shows the 40% of the two programs before it.
    EXPECT_EQ(indexInside, 2);
    EXPECT_EQ(titleInside, Progress(40));
    EXPECT_EQ(promptsInside, 1u);
    EXPECT_EQ(Calls("SendProgram"), 5);
    EXPECT_EQ(titles.back(), BackTitle(w));
}

TEST_P(SendingBehaviour, PortThatCannotBeOpenedStartsNothing) {
    CBarScreenDlg& w = *dlg;
    LoadPrograms(w, 3, 1);
    SetPowerOnProgram(w);
    Snapshot();
    const int commands[] = {res::kCmdSendAll, res::kCmdResetScreen, kLivePlayButton};
    // Each command tries to open the port once, so calls 0, 1 and 2 give one refusal per command.
    for (std::size_t k = 0; k < std::size(commands); ++k)
        rig->FailCall("OpenPort", k);
    for (int id : commands)
        Issue(w, id);
    w.OnTimer();

    // Three attempts and nothing else: no ClosePort for a port that did not open, and no
    // SendProgram for the power-on program, which needs the port first.
    EXPECT_EQ(control.log, Trace(3, "OpenPort(" + std::to_string(rig->Port()) + ")"));
    ASSERT_EQ(prompt.shown.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(prompt.shown[k].kind, Prompt::Failure);
        EXPECT_EQ(prompt.shown[k].text, "不能打开串口!");
    }
    EXPECT_EQ(prompt.shown[0].caption, "发送节目");
    EXPECT_EQ(prompt.shown[1].caption, "复位条屏");
    EXPECT_EQ(prompt.shown[2].caption, "发送节目");
    EXPECT_EQ(w.m_nSendIndex, -1);
    EXPECT_TRUE(titles.isEmpty());
    EXPECT_FALSE(rig->Control().IsPortOpen());
    ExpectDataUntouched();
}

TEST_P(SendingBehaviour, WithoutAProgramSelectedTheProgramCommandsDoNothing) {
    CBarScreenDlg& w = *dlg;
    LoadPrograms(w, 0, -1);
    // Should a command try the port after all, the attempt would show both as a call in the log
    // and as a failure message.
    rig->FailCall("OpenPort", 0);
    for (int id : {int(res::kCmdSendFromCurrent), kInsertPlayButton, kLivePlayButton})
        Issue(w, id);
    w.OnTimer();
    EXPECT_TRUE(control.log.empty());
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(w.m_nSendIndex, -1);
}

TEST_P(SendingBehaviour, ImmediateCommandsCloseThePortAndSayNothingOnSuccess) {
    CBarScreenDlg& w = *dlg;
    LoadPrograms(w, 3, 1);
    Snapshot();
    for (int id : {int(res::kCmdResetScreen), kInsertPlayButton, kLivePlayButton}) {
        Issue(w, id);
        EXPECT_FALSE(rig->Control().IsPortOpen()) << id;
    }
    // Three opens and three closes: with no run on, each command opens the port for itself and
    // gives it back.
    EXPECT_EQ(Calls("OpenPort"), 3);
    EXPECT_EQ(Calls("ClosePort"), 3);
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_TRUE(titles.isEmpty());
    ExpectDataUntouched();
}

TEST_P(SendingBehaviour, ClosingTheWindowDuringARunClosesThePort) {
    CBarScreenDlg& w = *dlg;
    LoadPrograms(w, 3, 0);
    Issue(w, res::kCmdSendAll);
    w.OnTimer();
    // Between two ticks a run keeps its port open. Without this the checks after the close would
    // prove nothing.
    ASSERT_TRUE(rig->Control().IsPortOpen());
    ASSERT_TRUE(w.OnClose());
    EXPECT_EQ(control.log.back(), "ClosePort()");
    EXPECT_FALSE(rig->Control().IsPortOpen());
    EXPECT_EQ(w.m_nSendIndex, -1);
}

TEST_P(SendingBehaviour, PortClosesWhenTheLastRunEndsWhateverWasGivenDuringIt) {
    CBarScreenDlg& w = *dlg;
    // Ways for the last run to end: ticks up to its finish, No to a failed program, or a
    // conversion that replaces the list.
    enum class End { Ticks, NoToAFailure, Conversion };
    struct Case {
        const char* what;
        std::vector<int> during; // commands given during the run, each after a tick
        End end;
    };
    // The conversion opens another list: it comes last.
    const Case cases[] = {
        {"restarted twice, an insert-play between, to the end",
         {res::kCmdSendAll, kInsertPlayButton, res::kCmdSendFromCurrent},
         End::Ticks},
        {"No to a failed program of the restarted run", {res::kCmdSendAll}, End::NoToAFailure},
        {"a conversion ends the restarted run", {res::kCmdSendFromCurrent}, End::Conversion},
    };
    const QString text = configHome.filePath("news.txt");
    QFile file(text);
    // The text has two lines, from which the conversion is expected to make two programs. The
    // write must return all 8 bytes.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("one\ntwo\n") == 8);
    file.close();
    for (const Case& c : cases) {
        LoadPrograms(w, 4, 1);
        w.m_bModified = 0;
        prompt.shown.clear();
        Issue(w, res::kCmdSendAll);
        for (int id : c.during) {
            // The tick comes first, so every command meets a run that is already under way and
            // holds the port.
            w.OnTimer();
            Issue(w, id);
        }
        switch (c.end) {
        case End::Ticks:
            ASSERT_TRUE(RunUntilIdle(w)) << c.what;
            EXPECT_TRUE(prompt.shown.empty()) << c.what << ": the insert left the run its port";
            break;
        case End::NoToAFailure:
            // Counted from now on, so it hits the next SendProgram whatever was sent before. The
            // one tick that follows both asks the question and ends the run.
            rig->FailCall("SendProgram", 0);
            prompt.No();
            w.OnTimer();
            break;
        case End::Conversion:
            // OnTextConvert does not return until its dialog is closed, so the clicks are queued
            // beforehand and run inside the dialog's own event loop. Each answer is put in the
            // script just before the click that asks for it.
            QTimer::singleShot(0, &w, [&] {
                auto* d = qobject_cast<CTextConvertDlg*>(QApplication::activeModalWidget());
                ASSERT_NE(d, nullptr);
                prompt.Path(text);
                d->Control<QPushButton>(1032)->click(); // 查找...
                prompt.Yes();                           // open the new list
                d->Control<QPushButton>(1034)->click(); // 转换
            });
            w.OnTextConvert();
            EXPECT_EQ(w.m_lbPrograms.GetCount(), 2) << c.what;
            break;
        }
        EXPECT_EQ(w.m_nSendIndex, -1) << c.what;
        EXPECT_FALSE(rig->Control().IsPortOpen()) << c.what;
        EXPECT_FALSE(w.Face()->IsLit()) << c.what;
    }
}

// The rigs with a simulated screen are given kScreen, the same number SetUp puts in the window.
// The last two differ in the route that the line takes.
INSTANTIATE_TEST_SUITE_P(Controls, SendingBehaviour,
                         ::testing::Values(FakeRigKind(), SerialRigKind(kScreen),
                                           Ser2NetRigKind(kScreen, LineRoute::Ser2NetRaw),
                                           Ser2NetRigKind(kScreen, LineRoute::Ser2NetRfc2217)),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The exact sequence of calls, messages and titles, over the recording control, whose
// failures can be put on any call.

namespace {

// Port 3 is what the test below sets in the window; the two must agree.
const std::string kOpen = "OpenPort(3)";
const std::string kBack = "title 中文条屏 V1.22 - [<file>]";

Trace Join(std::initializer_list<Trace> parts) {
    Trace all;
    for (const Trace& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The sends of positions from .. to - 1 of a list of n, each with its progress title.
Trace Sends(int from, int to, int n) {
    Trace t;
    for (int k = from; k < to; ++k) {
        t.push_back("SendProgram(7," + std::to_string(k) + ",P" + std::to_string(k) + ")");
        // Whole-number division, as in the titles: Sends(5, 10, 10) begins with P5 and 60% and
        // ends with P9 and 100%. An empty range yields nothing and does not divide, so n may then
        // be 0.
        t.push_back("title " + std::to_string((k + 1) * 100 / n) + "% 已发送");
    }
    return t;
}

// The end of a run that goes well: the parameters, the reset, the title set back.
Trace Finish(int count) {
    // The run's own port use ends first. The parameters and the reset then each open and close the
    // port for themselves, so OpenPort call 1 is the one for the parameters and SetScreenWidth
    // call 0 the first of the two widths.
    return {"ClosePort()",           kOpen,
            "SendScreenValue(7,3)",  "SendScreenNumber(7)",
            "SetScreenWidth(7,160)", "SetProgramCount(7," + std::to_string(count) + ")",
            "ClosePort()",           kOpen,
            "SetScreenWidth(7,160)", "ResetScreen(7)",
            "ClosePort()",           kBack};
}

Trace Ask(int number) {
    char text[80];
    // The number is the one the user sees, one more than the position: Ask(5) goes with
    // SendProgram call 4 and Ask(224) with program 223. The text takes 67 bytes in UTF-8, so it
    // fits the buffer.
    std::snprintf(text, sizeof text, "ask 发送节目%03d失败, 继续下面的发送吗? [发送节目]", number);
    return {text};
}

struct LogCase {
    const char* name;
    int programs;
    // -1 for no line selected, as with an empty list.
    int selected;
    bool powerOn;
    int command;                                               // a menu command, or a button
    // Counted from zero for each method. The empty-list cases fail the first OpenPort and expect
    // an empty trace, so even an attempt to open the port would show.
    std::vector<std::pair<const char*, std::size_t>> failures; // method, nth call
    // Given in the order of the questions, true for Yes. There must be exactly as many as are
    // asked, since the test checks that none is left over.
    std::vector<bool> answers;
    // No to the power-on program is expected to close the port twice, No to a later program once.
    // A finish that fails sets the title back all the same, after its message; a run stopped by No
    // does not.
    Trace trace; // everything from the command on, ticks included
};

// googletest finds this through the namespace of LogCase and prints the case by its name, not as
// raw bytes.
void PrintTo(const LogCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const LogCase kLogCases[] = {
    // name, programs, selected, power-on, command, failures, answers, trace
    {"EmptyListFinishesOnTheFirstTick", 0, -1, false, res::kCmdSendAll, {}, {},
     Join({{kOpen}, Finish(0)})},
    {"ThreePrograms", 3, 0, false, res::kCmdSendAll, {}, {},
     {"OpenPort(3)",
      "SendProgram(7,0,P0)", "title 33% 已发送",
      "SendProgram(7,1,P1)", "title 66% 已发送",
      "SendProgram(7,2,P2)", "title 100% 已发送",
      "ClosePort()",
      "OpenPort(3)", "SendScreenValue(7,3)", "SendScreenNumber(7)", "SetScreenWidth(7,160)",
      "SetProgramCount(7,3)", "ClosePort()",
      "OpenPort(3)", "SetScreenWidth(7,160)", "ResetScreen(7)", "ClosePort()",
      kBack}},
    {"TenFromTheSixth", 10, 5, false, res::kCmdSendFromCurrent, {}, {},
     Join({{kOpen}, Sends(5, 10, 10), Finish(10)})},
    {"FailureAtFourAnsweredYes", 10, 0, false, res::kCmdSendAll, {{"SendProgram", 4}}, {true},
     Join({{kOpen}, Sends(0, 4, 10), {"SendProgram(7,4,P4)"}, Ask(5), {"title 50% 已发送"},
           Sends(5, 10, 10), Finish(10)})},
    {"FailureAtFourAnsweredNo", 10, 0, false, res::kCmdSendAll, {{"SendProgram", 4}}, {false},
     Join({{kOpen}, Sends(0, 4, 10), {"SendProgram(7,4,P4)"}, Ask(5), {"ClosePort()"}})},
    {"PowerOnProgramFirst", 2, 0, true, res::kCmdSendAll, {}, {},
     Join({{kOpen, "SendProgram(7,223,ON)"}, Sends(0, 2, 2), Finish(2)})},
    {"PowerOnFailureAnsweredYes", 2, 0, true, res::kCmdSendAll, {{"SendProgram", 0}}, {true},
     Join({{kOpen, "SendProgram(7,223,ON)"}, Ask(224), Sends(0, 2, 2), Finish(2)})},
    {"PowerOnFailureAnsweredNo", 2, 0, true, res::kCmdSendAll, {{"SendProgram", 0}}, {false},
     Join({{kOpen, "SendProgram(7,223,ON)"}, Ask(224), {"ClosePort()", "ClosePort()"}})},
    {"PowerOnProgramNotSentFromCurrent", 2, 1, true, res::kCmdSendFromCurrent, {}, {},
     Join({{kOpen}, Sends(1, 2, 2), Finish(2)})},
    {"SendAllCannotOpenThePort", 2, 0, true, res::kCmdSendAll, {{"OpenPort", 0}}, {},
     {kOpen, "stop 不能打开串口! [发送节目]"}},
    {"SendFromCurrentCannotOpenThePort", 2, 1, false, res::kCmdSendFromCurrent,
     {{"OpenPort", 0}}, {},
     {kOpen, "stop 不能打开串口! [发送节目]"}},
    {"FinishCannotOpenThePort", 1, 0, false, res::kCmdSendAll, {{"OpenPort", 1}}, {},
     Join({{kOpen}, Sends(0, 1, 1), {"ClosePort()", kOpen, "stop 不能打开串口! [发送节目]", kBack}})},
    {"FinishScreenWidthFails", 1, 0, false, res::kCmdSendAll, {{"SetScreenWidth", 0}}, {},
     Join({{kOpen}, Sends(0, 1, 1),
           {"ClosePort()", kOpen, "SendScreenValue(7,3)", "SendScreenNumber(7)",
            "SetScreenWidth(7,160)", "ClosePort()", "stop 通讯出错 [发送节目]", kBack}})},
    {"FinishProgramCountFails", 1, 0, false, res::kCmdSendAll, {{"SetProgramCount", 0}}, {},
     Join({{kOpen}, Sends(0, 1, 1),
           {"ClosePort()", kOpen, "SendScreenValue(7,3)", "SendScreenNumber(7)",
            "SetScreenWidth(7,160)", "SetProgramCount(7,1)", "ClosePort()",
            "stop 通讯出错 [发送节目]", kBack}})},
    {"ResetAtTheEndOfARunFails", 1, 0, false, res::kCmdSendAll, {{"ResetScreen", 0}}, {},
     Join({{kOpen}, Sends(0, 1, 1),
           {"ClosePort()", kOpen, "SendScreenValue(7,3)", "SendScreenNumber(7)",
            "SetScreenWidth(7,160)", "SetProgramCount(7,1)", "ClosePort()",
            kOpen, "SetScreenWidth(7,160)", "ResetScreen(7)", "ClosePort()",
            "stop 通讯出错! [复位条屏]", kBack}})},
    {"Reset", 0, -1, false, res::kCmdResetScreen, {}, {},
     {kOpen, "SetScreenWidth(7,160)", "ResetScreen(7)", "ClosePort()"}},
    {"ResetCannotOpenThePort", 0, -1, false, res::kCmdResetScreen, {{"OpenPort", 0}}, {},
     {kOpen, "stop 不能打开串口! [复位条屏]"}},
    {"ResetScreenWidthFails", 0, -1, false, res::kCmdResetScreen, {{"SetScreenWidth", 0}}, {},
     {kOpen, "SetScreenWidth(7,160)", "ClosePort()", "stop 通讯出错 [发送节目]"}},
    {"ResetFails", 0, -1, false, res::kCmdResetScreen, {{"ResetScreen", 0}}, {},
     {kOpen, "SetScreenWidth(7,160)", "ResetScreen(7)", "ClosePort()", "stop 通讯出错! [复位条屏]"}},
    {"InsertPlay", 3, 1, false, kInsertPlayButton, {}, {},
     {kOpen, "InsertPlay(7,P1)", "ClosePort()"}},
    {"InsertPlayFails", 3, 1, false, kInsertPlayButton, {{"InsertPlay", 0}}, {},
     {kOpen, "InsertPlay(7,P1)", "ClosePort()", "stop 通讯出错! [发送节目]"}},
    {"InsertPlayCannotOpenThePort", 3, 1, false, kInsertPlayButton, {{"OpenPort", 0}}, {},
     {kOpen, "stop 不能打开串口! [发送节目]"}},
    {"LivePlay", 3, 2, false, kLivePlayButton, {}, {},
     {kOpen, "LivePlay(7,P2)", "ClosePort()"}},
    {"LivePlayFails", 3, 2, false, kLivePlayButton, {{"LivePlay", 0}}, {},
     {kOpen, "LivePlay(7,P2)", "ClosePort()", "stop 通讯出错! [复位条屏]"}},
    {"LivePlayCannotOpenThePort", 3, 2, false, kLivePlayButton, {{"OpenPort", 0}}, {},
     {kOpen, "stop 不能打开串口! [发送节目]"}},
    {"EmptyListSendFromCurrent", 0, -1, false, res::kCmdSendFromCurrent, {{"OpenPort", 0}}, {}, {}},
    {"EmptyListInsertPlay", 0, -1, false, kInsertPlayButton, {{"OpenPort", 0}}, {}, {}},
    {"EmptyListLivePlay", 0, -1, false, kLivePlayButton, {{"OpenPort", 0}}, {}, {}},
};
// clang-format on

} // namespace

// Nothing is linked behind the recording control here, so it answers the calls itself and a
// failure can be scripted for any method.
class SendingCallLog : public WindowFixture, public ::testing::WithParamInterface<LogCase> {};

TEST_P(SendingCallLog, CallsMessagesAndTitlesComeInOrder) {
    const LogCase& c = GetParam();
    CBarScreenDlg& w = Open();
    w.m_nScreenNo = kScreen;
    w.m_nWidth = kWidth;
    w.m_nCommPort = 3;
    LoadPrograms(w, c.programs, c.selected);
    if (c.powerOn)
        SetPowerOnProgram(w);
    // Cleared after the list is loaded, so the check at the end tells of the command alone.
    w.m_bModified = 0;
    const std::vector<ProgramRecord> before(std::begin(w.m_slots), std::end(w.m_slots));
    for (const auto& [method, nth] : c.failures)
        control.FailCall(method, nth);
    for (bool yes : c.answers)
        yes ? prompt.Yes() : prompt.No();

    // Calls, messages and titles go into this one list as they happen, so their order against each
    // other is compared too, such as a port closed before its failure message appears.
    Trace trace;
    control.onCall = [&](const std::string& call) { trace.push_back(call); };
    prompt.whileOpen = [&](const Prompt& p) {
        const char* kind = p.kind == Prompt::Question ? "ask " : "stop ";
        // A question is written as "ask" and any other message as "stop", followed by the text and
        // the caption in brackets, just as Ask and the table write them.
        trace.push_back(kind + (p.text + " [" + p.caption + "]").toStdString());
    };
    const QString file = QString::fromUtf8(w.m_szFilePath);
    // The title is taken by value because replace changes the string it is called on.
    QObject::connect(&w, &QWidget::windowTitleChanged, [&](QString title) {
        trace.push_back("title " + title.replace(file, "<file>").toStdString());
    });

    Issue(w, c.command);
    // A run needs one tick per program and one for the finish. The two ticks beyond that must
    // leave the trace as it is, which also shows that the other commands start no run.
    for (int t = 0; t < c.programs + 3; ++t)
        w.OnTimer();

    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(w.m_nSendIndex, -1);
    EXPECT_FALSE(control.IsPortOpen());
    // An answer left over would mean that an expected question did not come.
    EXPECT_TRUE(prompt.replies.empty()) << "every scripted answer was asked for";
    EXPECT_EQ(std::memcmp(before.data(), w.m_slots, sizeof w.m_slots), 0);
    EXPECT_EQ(w.m_bModified, 0);
}

// The name becomes part of the test's name, so each case needs one of its own, made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, SendingCallLog, ::testing::ValuesIn(kLogCases),
                         [](const auto& info) { return std::string(info.param.name); });
