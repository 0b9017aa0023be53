#include "app/BarScreenDlg.h"

#include "res/Strings.h"

void CBarScreenDlg::OnSendAll() {
    m_run.SendAll(Target());
}

void CBarScreenDlg::OnSendFromCurrent() {
    m_run.SendFrom(m_lbPrograms.GetCurSel(), Target());
}

void CBarScreenDlg::OnResetScreen() {
    m_run.ResetScreen(Target());
}

void CBarScreenDlg::OnInsertPlay() {
    m_run.InsertPlay(m_lbPrograms.GetCurSel(), Target());
}

void CBarScreenDlg::OnLivePlay() {
    m_run.LivePlay(m_lbPrograms.GetCurSel(), Target());
}

void CBarScreenDlg::SendingStep() {
    const SendStep step = m_run.Step(Target());
    if (step.kind == SendStep::Finished) {
        // Whatever the finish sequence reported.
        SetTitle(str::kTitleOpened);
        return;
    }
    if (step.kind != SendStep::Sent)
        return;
    // After the last program there is no line to scroll to, select or show: the last
    // program stays selected. The next one is selected before it is shown, as a change
    // of selection does, so that the edit's change notification finds it selected and
    // does not blank the text when the run started without a selection.
    const int next = step.position;
    if (next < step.count) {
        if (next == m_lbPrograms.GetTopIndex() + 8)
            m_lbPrograms.SetTopIndex(next);
        m_lbPrograms.SetCurSel(next);
        m_bEditArmed = 0;
        ShowProgram(next);
    }
    setWindowTitle(QString::asprintf(str::kTitleProgress, step.percent));
}
