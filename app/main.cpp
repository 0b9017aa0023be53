#include "app/BarScreenApp.h"
#include "comm/ControlFactory.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("barscreen"));
    QApplication::setOrganizationName(QStringLiteral("Korvo"));
    // The interface is Chinese: so are Qt's own buttons and file dialogs ("是", "否", ...).
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_zh_CN"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    CBarScreenApp theApp(CreateScreenControl);
    theApp.InitInstance();
    return 0;
}
