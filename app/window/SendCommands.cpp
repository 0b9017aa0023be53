#include "app/BarScreenDlg.h"

#include "platform/UserPrompt.h"
#include "res/Strings.h"

#include <cstdio>

namespace {

// Set while the sending step works, so that a tick delivered by the step's own question
// box does nothing. One for the whole program, as there is one tick.
int g_bSendBusy = 0;

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Insert-play and live differ only in the control's method and the failure's caption.
void PlaySelected(CBarScreenDlg& w, bool (CVosselOcx::*play)(std::uint16_t, const ProgramRecord&),
                  const char* failureCaption) {
    const int selected = w.m_lbPrograms.GetCurSel();
    if (selected < 0)
        return;
    if (!w.m_ocx.OpenPort(w.m_nCommPort)) {
        ShowFailure(w.Prompts(), Text(str::kCannotOpenPort), Text(str::kSendCaption));
        return;
    }
    const bool played = (w.m_ocx.*play)(w.m_nScreenNo, w.m_slots[selected]);
    w.m_ocx.ClosePort();
    if (!played)
        ShowFailure(w.Prompts(), Text(str::kCommErrorBang), Text(failureCaption));
}

} // namespace

void CBarScreenDlg::OnSendAll() {
    if (!m_ocx.OpenPort(m_nCommPort)) {
        ShowFailure(m_prompt, Text(str::kCannotOpenPort), Text(str::kSendCaption));
        return;
    }
    if (m_bPowerOn && !SendOneProgram(kSlotPowerOn, m_slots[kSlotPowerOn])) {
        // SendOneProgram has closed the port already; the control ignores a second close.
        m_ocx.ClosePort();
        return;
    }
    // An empty list is finished by the first tick.
    m_nSendIndex = 0;
}

void CBarScreenDlg::OnSendFromCurrent() {
    const int selected = m_lbPrograms.GetCurSel();
    if (selected < 0)
        return;
    if (!m_ocx.OpenPort(m_nCommPort)) {
        ShowFailure(m_prompt, Text(str::kCannotOpenPort), Text(str::kSendCaption));
        return;
    }
    m_nSendIndex = selected;
}

void CBarScreenDlg::OnResetScreen() {
    if (!m_ocx.OpenPort(m_nCommPort)) {
        ShowFailure(m_prompt, Text(str::kCannotOpenPort), Text(str::kResetCaption));
        return;
    }
    if (!m_ocx.SetScreenWidth(m_nScreenNo, m_nWidth)) {
        m_ocx.ClosePort();
        ShowFailure(m_prompt, Text(str::kCommError), Text(str::kSendCaption));
        return;
    }
    if (!m_ocx.ResetScreen(m_nScreenNo)) {
        m_ocx.ClosePort();
        ShowFailure(m_prompt, Text(str::kCommErrorBang), Text(str::kResetCaption));
        return;
    }
    m_ocx.ClosePort();
}

void CBarScreenDlg::OnInsertPlay() {
    PlaySelected(*this, &CVosselOcx::InsertPlay, str::kSendCaption);
}

void CBarScreenDlg::OnLivePlay() {
    PlaySelected(*this, &CVosselOcx::LivePlay, str::kResetCaption);
}

bool CBarScreenDlg::SendOneProgram(int program, const ProgramRecord& record) {
    if (m_ocx.SendProgram(m_nScreenNo, static_cast<std::uint16_t>(program), record))
        return true;
    char question[64];
    std::snprintf(question, sizeof question, str::kSendFailed, program + 1);
    if (AskYesNo(m_prompt, Text(question), Text(str::kSendCaption)))
        return true;
    m_ocx.ClosePort();
    return false;
}

void CBarScreenDlg::SendingStep() {
    if (g_bSendBusy)
        return;
    g_bSendBusy = 1;

    const int i = m_nSendIndex;
    // Read at every tick, so that edits made to the list during a run are followed.
    const int n = m_lbPrograms.GetCount();
    if (i >= n) {
        // Idle before the finish sequence, so that ticks inside its boxes run the idle step.
        m_nSendIndex = -1;
        m_ocx.ClosePort();
        FinishSending();
        SetTitle(str::kTitleOpened);
    } else if (!SendOneProgram(i, m_slots[i])) {
        m_nSendIndex = -1;
    } else {
        const int next = i + 1;
        m_nSendIndex = next;
        // After the last program there is no line to scroll to, select or show: the last
        // program stays selected. The next one is selected before it is shown, as a change
        // of selection does, so that the edit's change notification finds it selected and
        // does not blank the text when the run started without a selection.
        if (next < n) {
            if (next == m_lbPrograms.GetTopIndex() + 8)
                m_lbPrograms.SetTopIndex(next);
            m_lbPrograms.SetCurSel(next);
            m_bEditArmed = 0;
            ShowProgram(next);
        }
        setWindowTitle(QString::asprintf(str::kTitleProgress, next * 100 / n));
    }

    g_bSendBusy = 0;
}

void CBarScreenDlg::FinishSending() {
    if (!m_ocx.OpenPort(m_nCommPort)) {
        ShowFailure(m_prompt, Text(str::kCannotOpenPort), Text(str::kSendCaption));
        return;
    }
    const bool sent =
        m_ocx.SendScreenValue(m_nScreenNo, 3) && m_ocx.SendScreenNumber(m_nScreenNo) &&
        m_ocx.SetScreenWidth(m_nScreenNo, m_nWidth) &&
        m_ocx.SetProgramCount(m_nScreenNo, static_cast<std::uint16_t>(m_lbPrograms.GetCount()));
    m_ocx.ClosePort();
    if (!sent) {
        ShowFailure(m_prompt, Text(str::kCommError), Text(str::kSendCaption));
        return;
    }
    OnResetScreen();
}

void CBarScreenDlg::AbandonRun() {
    if (m_nSendIndex < 0)
        return;
    m_nSendIndex = -1;
    m_ocx.ClosePort();
}
