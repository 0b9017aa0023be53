#include "app/AboutDlg.h"

#include "platform/DialogBuilder.h"

CAboutDlg::CAboutDlg(const QIcon& icon, QWidget* parent) : QDialog(parent) {
    dialogs::SetUpDialog(this, res::AboutTemplate(), icon);
}
