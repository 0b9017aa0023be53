#include "app/CommSetDlg.h"

#include "res/ControlIds.h"
#include "res/DialogTemplate.h"
#include "res/Strings.h"

#include <QComboBox>

CCommSetDlg::CCommSetDlg(QWidget* parent, std::function<QString(int port)> deviceOf)
    : CDialog(res::CommSetTemplate(), parent) {
    m_cbPort.Attach(Control<QComboBox>(res::idc::kPort), {});
    QComboBox* list = m_cbPort.Widget();
    for (const char* name : str::kPorts) {
        m_cbPort.AddString(QString::fromUtf8(name));
        const int port = m_cbPort.GetCount();
        list->setItemData(port - 1, deviceOf(port), Qt::ToolTipRole);
    }
    // The list sorts by text; the names already stand in that order, so index i stays port
    // i + 1, and each tooltip moves with its entry.
    list->model()->sort(0);
}

void CCommSetDlg::DoDataExchange(bool saveAndValidate) {
    DDX_CBIndex(m_cbPort, m_nPortIndex, saveAndValidate);
}
