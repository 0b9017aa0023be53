// The start-up baseline: an empty Qt dialog program, shown and closed the same way.
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dlg;
    QTimer::singleShot(0, &dlg, [&dlg] {
        std::puts(dlg.isVisible() ? "main window shown" : "main window not shown");
        std::fflush(stdout);
        dlg.done(0);
    });
    return dlg.exec();
}
