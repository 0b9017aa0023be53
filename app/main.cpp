#include "app/BarScreenApp.h"
#include "app/CommandLine.h"
#include "comm/protocol/ControlFactory.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// The program's names, and Qt's own texts in Chinese ("是", "否", its help), for the
// application object now in place.
void SetUp(QTranslator& qtTexts) {
    QCoreApplication::setApplicationName(QStringLiteral("barscreen"));
    QCoreApplication::setOrganizationName(QStringLiteral("Korvo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BARSCREEN_VERSION));
    if (!qtTexts.isEmpty() || qtTexts.load(QStringLiteral("qtbase_zh_CN"),
                                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
}

} // namespace

int main(int argc, char** argv) {
    QTranslator qtTexts;
    QString startFile;
    {
        // The command line before the display: --help, --version and a wrong option answer
        // in a terminal with none (over SSH, on a console).
        QCoreApplication commandLine(argc, argv);
        SetUp(qtTexts);
        startFile = StartFileFromCommandLine(QCoreApplication::arguments());
    }
    QApplication app(argc, argv);
    SetUp(qtTexts);
    CBarScreenApp theApp(CreateScreenControl, startFile);
    theApp.InitInstance();
    return 0;
}
