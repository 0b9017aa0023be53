// A start-up baseline: an empty Qt dialog program, reported and closed the same way.
#include "app/StartupReport.h"

#include <QApplication>
#include <QDialog>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dlg;
    ReportStartup(dlg, [&dlg] { dlg.done(0); });
    return dlg.exec();
}
