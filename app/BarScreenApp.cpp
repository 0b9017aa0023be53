#include "app/BarScreenApp.h"

#include "app/BarScreenDlg.h"
#include "comm/ScreenControl.h"
#include "platform/QtUserPrompt.h"

int CBarScreenApp::InitInstance() {
    std::unique_ptr<IScreenControl> control = m_makeControl ? m_makeControl() : nullptr;
    CQtUserPrompt prompt;
    CBarScreenDlg dlg(control.get(), prompt);
    prompt.SetOwner(&dlg);
    return dlg.DoModal();
}
