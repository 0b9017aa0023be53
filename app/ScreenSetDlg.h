#pragma once

#include "platform/widgets/Controls.h"
#include "platform/widgets/Dialog.h"

// The bar screen dialog (template 134): the screen number list 1030 (0-63) and the width
// list 1032 (5-30 characters).
class CScreenSetDlg : public CDialog {
    Q_OBJECT
public:
    explicit CScreenSetDlg(QWidget* parent);

    int m_nScreenIndex = -1; // index in the screen number list: the screen number
    int m_nWidthIndex = -1;  // index in the width list: the width in characters - 5

protected:
    void DoDataExchange(bool saveAndValidate) override;
    bool OnInitDialog() override;

private:
    CComboBox m_cbScreen;
    CComboBox m_cbWidth;
};
