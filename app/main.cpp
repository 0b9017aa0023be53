#include "app/BarScreenApp.h"
#include "app/CommandLine.h"
#include "comm/protocol/ControlFactory.h"
#include "platform/ChineseTexts.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("barscreen"));
    QApplication::setOrganizationName(QStringLiteral("Korvo"));
    QApplication::setApplicationVersion(QStringLiteral(BARSCREEN_VERSION));
    // The interface is Chinese: so are Qt's own buttons and file dialogs ("是", "否", ...).
    UseChineseTexts();
    // After the translator, so that Qt's own help texts are Chinese too.
    CBarScreenApp theApp(CreateScreenControl, StartFileFromCommandLine(QApplication::arguments()));
    theApp.InitInstance();
    return 0;
}
