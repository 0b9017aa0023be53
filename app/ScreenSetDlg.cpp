/*
 * Two index members carry the choice in and out, and the exchange moves them between the members
 * and the lists.
 */
#include "app/ScreenSetDlg.h"

#include "app/AttributeLists.h"

#include "res/ControlIds.h"
#include "res/DialogTemplate.h"
#include "res/Strings.h"

#include <QComboBox>

CScreenSetDlg::CScreenSetDlg(QWidget* parent) : CDialog(res::ScreenSetTemplate(), parent) {
    m_cbScreen.Attach(Control<QComboBox>(res::idc::kScreenNumber), {});
    m_cbWidth.Attach(Control<QComboBox>(res::idc::kScreenWidth), {});
}

void CScreenSetDlg::DoDataExchange(bool saveAndValidate) {
    DDX_CBIndex(m_cbScreen, m_nScreenIndex, saveAndValidate);
    DDX_CBIndex(m_cbWidth, m_nWidthIndex, saveAndValidate);
}

bool CScreenSetDlg::OnInitDialog() {
    // The lists are still empty here, so this first exchange selects nothing.
    CDialog::OnInitDialog();
    lists::FillScreenNumbers(m_cbScreen);
    // Selected again now that the list has entries; the width below works the same way, where
    // index 3 stands for 8 characters.
    m_cbScreen.SetCurSel(m_nScreenIndex);
    lists::FillWidths(m_cbWidth);
    m_cbWidth.SetCurSel(m_nWidthIndex);
    return true;
}
