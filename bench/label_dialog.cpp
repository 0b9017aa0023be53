// A start-up baseline: a Qt dialog program showing one line of Chinese in the main window's
// font, reported and closed the same way.
#include "app/StartupReport.h"
#include "platform/widgets/DialogBuilder.h"
#include "res/Strings.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dlg;
    dlg.setFont(dialogs::DialogFont());
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(new QLabel(QString::fromUtf8(str::kAppTitle), &dlg));
    ReportStartup(dlg, [&dlg] { dlg.done(0); });
    return dlg.exec();
}
