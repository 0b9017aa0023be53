/*
 * Follows a sending run one program per tick. SendAll or SendFromCurrent opens the port and sets
 * sendIndex, SendingStep sends the record at that index and moves on, and one more tick after the
 * last program closes the port and runs Finish and then Reset. Each call on the control goes
 * through Call, whose recorded result picks the next step. The `screen` fields take a value when a
 * call succeeds and become empty when it fails, meaning unknown.
 */
#include "model/Model.h"

#include "model/Texts.h"

// The sending run and the immediate commands: the calls on the control in their order, the
// questions and failures each result leads to, the run's progress in the title and the
// selection, and what the screen holds after each call that succeeded.
namespace model {

namespace {

std::string Num(int n) {
    return std::to_string(n);
}

} // namespace

void ScreenKnowledge::Plugged() {
    programs.fill(Cleared());
    count = 0;
    width = 160;
}

// Leaves the parenthesis open for the caller to add arguments and close it: for screen 3,
// "SetScreenWidth(3" becomes "SetScreenWidth(3,160)".
std::string Model::Target(const char* method) const {
    return std::string(method) + "(" + Num(screenNo);
}

std::string Model::RecordArg(const Record& r) const {
    return TextBytes(r).substr(0, 16);
}

void Model::Tick() {
    if (sendIndex < 0)
        IdleStep();
    else
        SendingStep();
}

// Returns whether the run may go on, not whether the program arrived: a failed send followed by
// Yes also gives true. After No the port is already closed. The call carries the number from 0,
// the question from 1, so number 4 is shown as "005".
bool Model::SendOne(int number, const Record& r) {
    const bool sent =
        Call(Target("SendProgram") + "," + Num(number) + "," + RecordArg(r) + ")");
    auto& known = screen.programs[static_cast<std::size_t>(number)];
    known = sent ? std::optional<Record>(AsReceived(r)) : std::nullopt;
    if (sent)
        return true;
    if (Question(text::kSendFailed, text::kSendCaption, QString::asprintf("%03d", number + 1)))
        return true;
    Call("ClosePort()");
    return false;
}

void Model::SendingStep() {
    // SendOne may open a question, and a tick inside it would otherwise send the same program
    // again.
    if (m_busy)
        return;
    m_busy = 1;
    const int i = sendIndex;
    // Read again on each tick, so a list that shrinks during the run ends it sooner.
    const int n = lines;
    if (i >= n) {
        // Set before Finish, so that ticks inside its failure messages take the idle path.
        sendIndex = -1;
        Call("ClosePort()");
        Finish();
        m_busy = 0;
        SetTitle(true);
        return;
    }
    const bool goOn = SendOne(i, records[static_cast<std::size_t>(i)]);
    m_busy = 0;
    if (!goOn) {
        sendIndex = -1;
        return;
    }
    sendIndex = i + 1;
    if (i + 1 < n) {
        sel = i + 1;
        editArmed = 0;
        ShowProgram(i + 1);
    }
    // With three programs the title goes 33, 66, 100. The 100 stays until the next tick finishes
    // the run.
    title = QString::asprintf("%d%% 已发送", (i + 1) * 100 / n);
}

bool Model::Finish() {
    if (!Call("OpenPort(" + Num(commPort) + ")")) {
        Failure(text::kCannotOpenPort, text::kSendCaption);
        return false;
    }
    // Each && stops at the first failure, so later calls are neither made nor expected in the log.
    bool sent = Call(Target("SendScreenValue") + ",3)") && Call(Target("SendScreenNumber") + ")");
    if (sent) {
        sent = Call(Target("SetScreenWidth") + "," + Num(width) + ")");
        screen.width = sent ? std::optional<int>(width) : std::nullopt;
    }
    if (sent) {
        sent = Call(Target("SetProgramCount") + "," + Num(lines) + ")");
        screen.count = sent ? std::optional<int>(lines) : std::nullopt;
    }
    // Must come before Reset, which opens the port for itself.
    Call("ClosePort()");
    if (!sent) {
        Failure(text::kCommError, text::kSendCaption);
        return false;
    }
    return Reset();
}

bool Model::Reset() {
    if (!Call("OpenPort(" + Num(commPort) + ")")) {
        Failure(text::kCannotOpenPort, text::kResetCaption);
        return false;
    }
    const bool widthSet = Call(Target("SetScreenWidth") + "," + Num(width) + ")");
    screen.width = widthSet ? std::optional<int>(width) : std::nullopt;
    if (!widthSet) {
        Call("ClosePort()");
        Failure(text::kCommError, text::kSendCaption);
        return false;
    }
    if (!Call(Target("ResetScreen") + ")")) {
        Call("ClosePort()");
        Failure(text::kCommErrorBang, text::kResetCaption);
        return false;
    }
    Call("ClosePort()");
    return true;
}

void Model::SendAll() {
    if (!Call("OpenPort(" + Num(commPort) + ")")) {
        Failure(text::kCannotOpenPort, text::kSendCaption);
        return;
    }
    // The power-on program goes out at once, not on a tick. sendIndex is set only after it, so a
    // No here starts no run.
    if (powerOn && !SendOne(223, records[223])) {
        Call("ClosePort()"); // once more: the port is closed already
        return;
    }
    sendIndex = 0;
}

void Model::SendFromCurrent() {
    if (sel < 0 || sel >= lines)
        return;
    if (!Call("OpenPort(" + Num(commPort) + ")")) {
        Failure(text::kCannotOpenPort, text::kSendCaption);
        return;
    }
    sendIndex = sel;
}

void Model::ResetScreen() {
    Reset();
}

void Model::Play(bool live) {
    if (sel < 0 || sel >= lines)
        return;
    if (!Call("OpenPort(" + Num(commPort) + ")")) {
        Failure(text::kCannotOpenPort, text::kSendCaption);
        return;
    }
    const bool played = Call(Target(live ? "LivePlay" : "InsertPlay") + "," +
                             RecordArg(records[static_cast<std::size_t>(sel)]) + ")");
    Call("ClosePort()");
    if (!played)
        Failure(text::kCommErrorBang, live ? text::kResetCaption : text::kSendCaption);
}

void Model::InsertPlay() {
    Play(false);
}

void Model::LivePlay() {
    Play(true);
}

void Model::Abandon() {
    // Without a run there is no ClosePort call, and expecting one would be a mismatch when the
    // window closes.
    if (sendIndex < 0)
        return;
    sendIndex = -1;
    Call("ClosePort()");
}

} // namespace model
