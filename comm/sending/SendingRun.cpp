/*
 * Carries out each command as one or more exchanges with the control: the port is opened, calls
 * are made, and the port is closed. A run is spread over several calls. SendAll or SendFrom leaves
 * the port open and m_nSendIndex set, each Step sends one program, and the step that finds no row
 * left closes the port and goes through FinishSending into Reset, which open it again for
 * themselves. A failure is recorded first and shown afterwards. The target is passed in afresh on
 * every call and is not stored.
 */
#include "comm/sending/SendingRun.h"

#include "comm/control/ScreenControl.h"
#include "data/ProgramSlots.h"
#include "platform/MessageText.h"
#include "platform/UserPrompt.h"
#include "res/Strings.h"

#include <cstdio>

namespace {

// m_programs is a reference, so the empty list has to outlive any run bound to it; a temporary
// would be gone once the constructor returned.
const ProgramSlots& NoPrograms() {
    static const ProgramSlots none;
    return none;
}

} // namespace

SendingRun::SendingRun(IScreenControl& control, IUserPrompt& prompt, const ProgramSlots& programs)
    : m_control(control), m_prompt(prompt), m_programs(programs) {}

SendingRun::SendingRun(IScreenControl& control, IUserPrompt& prompt)
    : SendingRun(control, prompt, NoPrograms()) {}

std::vector<int> SendingRun::FailedPrograms() const {
    std::vector<int> programs;
    for (const RunFailure& failure : m_failures)
        if (failure.kind == RunFailure::ProgramFailed)
            programs.push_back(failure.program);
    return programs;
}

bool SendingRun::IsRow(int position) const {
    return position >= 0 && position < m_programs.GetCount();
}

// Returning the text lets a caller record the failure inside the call that shows it: arguments are
// evaluated first, so the entry exists before any box opens. The program stays -1 for failures
// that concern no single program.
QString SendingRun::Failed(RunFailure::Kind kind, const QString& text, int program) {
    m_failures.push_back(
        {kind, program, m_control.LastError(), m_control.LastCallFailure(), text.toStdString()});
    return text;
}

bool SendingRun::OpenPort(const SendTarget& target, const char* failureCaption) {
    if (m_control.OpenPort(target.port))
        return true;
    ShowFailure(m_prompt, Failed(RunFailure::PortNotOpened, Text(str::kCannotOpenPort)),
                Text(failureCaption));
    return false;
}

bool SendingRun::SendAll(const SendTarget& target) {
    m_failures.clear();
    if (!OpenPort(target, str::kSendCaption))
        return false;
    // The index is set only after this send, so a No to its question leaves no run started.
    if (m_programs.m_bPowerOn &&
        !SendOneProgram(ProgramSlots::kSlotPowerOn, m_programs.m_slots[ProgramSlots::kSlotPowerOn],
                        target)) {
        // SendOneProgram has closed the port already; the control ignores a second close.
        m_control.ClosePort();
        return false;
    }
    // An empty list is finished by the first step.
    m_nSendIndex = 0;
    return true;
}

bool SendingRun::SendFrom(int selection, const SendTarget& target) {
    // Tested before the failures are cleared: a refused selection leaves those of the previous
    // command readable.
    if (!IsRow(selection))
        return false;
    m_failures.clear();
    if (!OpenPort(target, str::kSendCaption))
        return false;
    m_nSendIndex = selection;
    return true;
}

bool SendingRun::SendOneProgram(int program, const ProgramRecord& record,
                                const SendTarget& target) {
    if (m_control.SendProgram(target.screen, static_cast<std::uint16_t>(program), record))
        return true;
    char question[64];
    // The question counts from 1, so list position 4 is passed as 5 and the power-on slot 223 as
    // 224, while the recorded failure keeps the number given to the control.
    std::snprintf(question, sizeof question, str::kSendFailed, program + 1);
    // A Yes leaves the port open for the next program. The failure stays recorded, so a run can
    // finish and still have failures to report.
    if (AskYesNo(m_prompt, Failed(RunFailure::ProgramFailed, Text(question), program),
                 Text(str::kSendCaption)))
        return true;
    m_control.ClosePort();
    return false;
}

SendStep SendingRun::Step(const SendTarget& target) {
    SendStep step;
    if (m_nSendIndex < 0)
        return step;
    step.kind = SendStep::Busy;
    // The index moves only after the send returns. Without this test, a tick during the failure
    // question would send the same program again.
    if (m_busy)
        return step;
    m_busy = true;

    const int i = m_nSendIndex;
    // Read at every step, so that edits made to the list during a run are followed.
    step.count = m_programs.GetCount();
    // The list may have shrunk since the last step: with the index at 5 and 3 rows left, the run
    // finishes here and no slot is read past the rows.
    if (i >= step.count) {
        // Idle before the finish sequence, so that ticks inside its boxes run the idle step.
        m_nSendIndex = -1;
        m_control.ClosePort();
        step.kind = SendStep::Finished;
        step.done = FinishSending(target);
    } else if (!SendOneProgram(i, m_programs.m_slots[i], target)) {
        // SendOneProgram has already closed the port, so only the index remains to be cleared.
        m_nSendIndex = -1;
        step.kind = SendStep::Stopped;
    } else {
        m_nSendIndex = i + 1;
        step.kind = SendStep::Sent;
        // The position is below the count here, so the count is at least 1 and the division is
        // defined. With 3 rows the steps give 33, 66 and 100.
        step.position = i + 1;
        // Of the whole list, also in a run that started from a later position.
        step.percent = (i + 1) * 100 / step.count;
    }

    m_busy = false;
    return step;
}

bool SendingRun::FinishSending(const SendTarget& target) {
    if (!OpenPort(target, str::kSendCaption))
        return false;
    // The first refused call ends the chain, so the error read below belongs to that call. The
    // count is the list's present one, including programs that failed and were passed over.
    const bool sent =
        m_control.SendScreenValue(target.screen, 3) && m_control.SendScreenNumber(target.screen) &&
        m_control.SetScreenWidth(target.screen, target.width) &&
        m_control.SetProgramCount(target.screen, static_cast<std::uint16_t>(m_programs.GetCount()));
    if (!sent) {
        const QString text = Failed(RunFailure::ParametersFailed, Text(str::kCommError));
        m_control.ClosePort();
        ShowFailure(m_prompt, text, Text(str::kSendCaption));
        return false;
    }
    m_control.ClosePort();
    // The reset's result becomes that of the whole sequence: false here can also mean that the
    // parameters were taken but the reset failed.
    return Reset(target);
}

void SendingRun::Abandon() {
    if (m_nSendIndex < 0)
        return;
    m_nSendIndex = -1;
    m_control.ClosePort();
}

// Clearing is done here and not in Reset, because FinishSending also calls Reset and the run's
// earlier failures must survive it.
bool SendingRun::ResetScreen(const SendTarget& target) {
    m_failures.clear();
    return Reset(target);
}

bool SendingRun::Reset(const SendTarget& target) {
    if (!OpenPort(target, str::kResetCaption))
        return false;
    // The width goes out before the reset even when FinishSending has just sent it, since a reset
    // on its own has no earlier step that does.
    if (!m_control.SetScreenWidth(target.screen, target.width)) {
        const QString text = Failed(RunFailure::ResetFailed, Text(str::kCommError));
        m_control.ClosePort();
        ShowFailure(m_prompt, text, Text(str::kSendCaption));
        return false;
    }
    if (!m_control.ResetScreen(target.screen)) {
        const QString text = Failed(RunFailure::ResetFailed, Text(str::kCommErrorBang));
        m_control.ClosePort();
        ShowFailure(m_prompt, text, Text(str::kResetCaption));
        return false;
    }
    m_control.ClosePort();
    return true;
}

// The call is made before this returns, so the callers' lambdas may capture their arguments by
// reference.
bool SendingRun::Immediate(const SendTarget& target, const std::function<bool()>& call,
                           const char* failureCaption) {
    m_failures.clear();
    if (!OpenPort(target, str::kSendCaption))
        return false;
    if (!call()) {
        const QString text = Failed(RunFailure::PlayFailed, Text(str::kCommErrorBang));
        m_control.ClosePort();
        ShowFailure(m_prompt, text, Text(failureCaption));
        return false;
    }
    m_control.ClosePort();
    return true;
}

bool SendingRun::PlayRecord(const ProgramRecord& record, const SendTarget& target, Play play,
                            const char* failureCaption) {
    return Immediate(
        target, [&] { return (m_control.*play)(target.screen, record); }, failureCaption);
}

bool SendingRun::InsertPlay(const ProgramRecord& record, const SendTarget& target) {
    return PlayRecord(record, target, &IScreenControl::InsertPlay, str::kSendCaption);
}

bool SendingRun::LivePlay(const ProgramRecord& record, const SendTarget& target) {
    return PlayRecord(record, target, &IScreenControl::LivePlay, str::kResetCaption);
}

bool SendingRun::EndLive(const SendTarget& target) {
    return Immediate(
        target, [&] { return m_control.SendScreenNumber(target.screen); }, str::kResetCaption);
}

// The row test comes first, so a negative selection never indexes the slots.
bool SendingRun::InsertPlay(int selection, const SendTarget& target) {
    return IsRow(selection) && InsertPlay(m_programs.m_slots[selection], target);
}

bool SendingRun::LivePlay(int selection, const SendTarget& target) {
    return IsRow(selection) && LivePlay(m_programs.m_slots[selection], target);
}
