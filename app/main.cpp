#include "app/BarScreenApp.h"
#include "app/CommandLine.h"
#include "comm/protocol/ControlFactory.h"
#include "platform/ChineseTexts.h"

#include <QApplication>

namespace {

// The program's names, and Chinese for Qt's own texts ("是", "否", its help), for the
// application object now in place.
void SetUp() {
    QCoreApplication::setApplicationName(QStringLiteral("barscreen"));
    QCoreApplication::setOrganizationName(QStringLiteral("Korvo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BARSCREEN_VERSION));
    UseChineseTexts();
}

} // namespace

int main(int argc, char** argv) {
    QString startFile;
    {
        // The command line before the display: --help, --version and a wrong option answer
        // in a terminal with none (over SSH, on a console).
        QCoreApplication commandLine(argc, argv);
        SetUp();
        startFile = StartFileFromCommandLine(QCoreApplication::arguments());
    }
    QApplication app(argc, argv);
    SetUp();
    CBarScreenApp theApp(CreateScreenControl, startFile);
    theApp.InitInstance();
    return 0;
}
