#include "app/BarScreenApp.h"

#include "app/BarScreenDlg.h"
#include "app/StartupReport.h"
#include "comm/control/ScreenControl.h"
#include "platform/widgets/ProgramLook.h"
#include "platform/widgets/QtUserPrompt.h"

#include <csignal>

int CBarScreenApp::InitInstance() {
    // Under a file size limit a write past it must fail and be reported like a full disk,
    // not end the program in the middle of a save with the user's changes unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
    UseProgramLook();
    std::unique_ptr<IScreenControl> control = m_makeControl ? m_makeControl() : nullptr;
    CQtUserPrompt prompt;
    CBarScreenDlg dlg(control.get(), prompt);
    prompt.SetOwner(&dlg);
    dlg.SetStartFile(m_startFile);
    // For install checks and the start-up benchmark: report the window shown, painted, then Exit.
    if (qEnvironmentVariableIsSet("BARSCREEN_EXIT_WHEN_SHOWN"))
        ReportStartup(dlg, [&dlg] { dlg.OnExit(); });
    return dlg.DoModal();
}
