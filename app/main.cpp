#include "app/BarScreenApp.h"
#include "comm/ControlFactory.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("barscreen"));
    QApplication::setOrganizationName(QStringLiteral("Korvo"));
    CBarScreenApp theApp(CreateScreenControl);
    theApp.InitInstance();
    return 0;
}
