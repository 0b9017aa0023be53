#include "app/BarScreenDlg.h"

#include "res/Strings.h"

#include <cstring>

// Until the data file reader lands, every open falls back to a new, untitled list, as a
// failed silent open does.
void CBarScreenDlg::FileOpen() {
    FileNew();
    m_bAutoOpen = 0;
}

void CBarScreenDlg::FileNew() {
    for (int i = 0; i < kMaxPrograms; ++i)
        m_slots[i].Clear();
    RebuildList(-1, 0);
    m_slots[kSlotClipboard].Clear();
    m_bClipValid = 0;
    m_bUntitled = 1;
    m_bModified = 0;
    m_bEditArmed = 0;
    m_bPowerOn = 0;
    m_nScreenNo = 0;
    m_nWidth = 128;
    ShowProgram(0);
    std::size_t n = std::strlen(m_szWorkPath);
    const char* sep = n > 0 && m_szWorkPath[n - 1] == '/' ? "" : "/";
    if (n + std::strlen(sep) + sizeof str::kNoname - 1 <= 255) {
        std::strcpy(m_szFilePath, m_szWorkPath);
        std::strcat(m_szFilePath, sep);
        std::strcat(m_szFilePath, str::kNoname);
    }
    SetTitle(str::kTitleNew);
}

// Saving comes with the data file writer; until then nothing is written.
bool CBarScreenDlg::FileSave() { return false; }
