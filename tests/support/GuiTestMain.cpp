#include "platform/ChineseTexts.h"
#include "platform/widgets/ProgramLook.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// GUI tests run the real widgets on the offscreen platform, one QApplication per binary.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Qt's own settings (the file dialog's last folder among them) go to a folder of this
    // run, before Qt first looks for it: a test that leaves the dialog in /proc must not make
    // the next run's dialogs, or the user's, open there.
    QTemporaryDir qtConfig;
    qputenv("XDG_CONFIG_HOME", qtConfig.path().toUtf8());
    QApplication app(argc, argv);
    UseChineseTexts(); // as the program's start-up does
    UseProgramLook();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
