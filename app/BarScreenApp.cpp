#include "app/BarScreenApp.h"

#include "app/BarScreenDlg.h"
#include "comm/ScreenControl.h"
#include "platform/widgets/QtUserPrompt.h"

#include <QTimer>

#include <csignal>
#include <cstdio>

int CBarScreenApp::InitInstance() {
    // Under a file size limit a write past it must fail and be reported like a full disk,
    // not end the program in the middle of a save with the user's changes unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
    std::unique_ptr<IScreenControl> control = m_makeControl ? m_makeControl() : nullptr;
    CQtUserPrompt prompt;
    CBarScreenDlg dlg(control.get(), prompt);
    prompt.SetOwner(&dlg);
    // For install checks and the start-up benchmark: report the shown window, then Exit.
    if (qEnvironmentVariableIsSet("BARSCREEN_EXIT_WHEN_SHOWN")) {
        QTimer::singleShot(0, &dlg, [&dlg] {
            std::puts(dlg.isVisible() ? "main window shown" : "main window not shown");
            std::fflush(stdout);
            dlg.OnExit();
        });
    }
    return dlg.DoModal();
}
