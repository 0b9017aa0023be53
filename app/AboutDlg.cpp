/*
 * Builds the box from its template and accepts it on Enter, as there is no button for QDialog to
 * press; other keys go to QDialog.
 */
#include "app/AboutDlg.h"

#include "platform/widgets/DialogBuilder.h"

#include <QKeyEvent>

CAboutDlg::CAboutDlg(const QIcon& icon, QWidget* parent) : QDialog(parent) {
    dialogs::SetUpDialog(this, res::AboutTemplate(), icon);
}

void CAboutDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
