#include "app/BarScreenDlg.h"

#include "app/TextConvertDlg.h"
#include "data/ScreenWidth.h"
#include "platform/MessageText.h"
#include "platform/UserPrompt.h"
#include "res/Strings.h"
#include "tools/OutputPath.h"

#include <cstring>

void CBarScreenDlg::OnTextConvert() {
    if (m_bModified &&
        AskYesNo(Prompts(), Text(str::kConvertQuestion), Text(str::kConvertCaption)) && !FileSave())
        return; // the user asked to keep the changes and they were not saved

    UpdateData(true);
    CTextConvertDlg dlg(Prompts(), this);
    dlg.m_nScreenIndex = m_nScreenNo;
    dlg.m_nWidthIndex = EntryOfWidth(m_nWidth);
    dlg.m_strTextFile.clear();
    std::memcpy(dlg.m_szOutPath, m_szWorkPath, sizeof dlg.m_szOutPath);
    dlg.m_nModeIndex = m_cbMode.GetCurSel();
    dlg.m_nSpeedIndex = m_cbSpeed.GetCurSel();
    dlg.m_nDelayIndex = m_cbDelay.GetCurSel();
    dlg.m_bDateFlag = m_bDateTime;
    dlg.m_nColourIndex = m_nColour;
    if (dlg.DoModal() != CTextConvertDlg::kResultOpen) {
        // The list's own file was replaced by the conversion: the list is saved nowhere now,
        // so closing, New and Open ask first.
        if (dlg.m_bConverted && !m_bUntitled && textconv::IsSameFile(m_szFilePath, dlg.m_szOutPath))
            m_bModified = 1;
        return;
    }

    // The new file ends a run under way: its port must not stay open.
    m_run.Abandon();
    m_bAutoOpen = 1;
    ResetListFlags();
    std::memcpy(m_szFilePath, dlg.m_szOutPath, sizeof m_szFilePath);
    DeriveWorkPath();
    FileOpen();
}
