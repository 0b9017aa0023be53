#pragma once

#include "platform/widgets/Controls.h"
#include "platform/widgets/Dialog.h"

#include <functional>

// The serial port dialog (template 133): the port list 1038, "Com1" to "Com8".
class CCommSetDlg : public CDialog {
    Q_OBJECT
public:
    // `deviceOf` names the device that a port (1-8) is mapped to; each entry shows it as its
    // tooltip.
    CCommSetDlg(QWidget* parent, std::function<QString(int port)> deviceOf);

    int m_nPortIndex = -1; // index in the port list: the port number - 1; -1 for none

protected:
    void DoDataExchange(bool saveAndValidate) override;

private:
    CComboBox m_cbPort;
};
