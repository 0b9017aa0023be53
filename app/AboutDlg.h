#pragma once

#include <QDialog>

class QIcon;

// The About box (template 100): icon 128 and the program's name and version. It has no
// buttons; Enter, Escape and the close box end it.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    CAboutDlg(const QIcon& icon, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
