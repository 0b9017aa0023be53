#include "app/BarScreenDlg.h"

#include "app/CommSetDlg.h"
#include "app/ScreenSetDlg.h"
#include "comm/protocol/SerialSettingsStore.h"
#include "data/ScreenWidth.h"

// The serial port belongs to the installation: choosing it marks no data as modified, and
// nothing is opened or stored until the port is used or the window closes.
void CBarScreenDlg::OnCommSettings() {
    // The settings file is read once for the eight entries' tooltips.
    const SerialSettings serial = LoadSerialSettings();
    CCommSetDlg dlg(this, [&serial](int port) { return DescribePortDevice(serial, port); });
    dlg.m_nPortIndex = m_nCommPort - 1; // int arithmetic: port 0 gives -1, no entry
    if (dlg.DoModal() == CDialog::IDOK)
        m_nCommPort = static_cast<std::uint16_t>(dlg.m_nPortIndex + 1);
}

// Screen number and width travel with the data file, so every OK marks it modified.
void CBarScreenDlg::OnScreenSettings() {
    CScreenSetDlg dlg(this);
    dlg.m_nScreenIndex = m_nScreenNo;
    dlg.m_nWidthIndex = EntryOfWidth(m_nWidth); // below 5 characters: no entry
    if (dlg.DoModal() != CDialog::IDOK)
        return;
    m_nScreenNo = static_cast<std::uint16_t>(dlg.m_nScreenIndex);
    m_nWidth = WidthOfEntry(dlg.m_nWidthIndex);
    m_bModified = 1;
}
