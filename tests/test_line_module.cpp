// The lines' module: found beside the program by the install's rule, and a clear reason when
// what is there is not the module.
#include "comm/lines/LineModuleLoader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

TEST(LineModule, LoadsFromWhereTheProgramIs) {
    std::string reason;
    EXPECT_NE(LoadLineModule(LineModulePath(), reason), nullptr) << reason;
}

TEST(LineModule, WhatIsNotTheModuleGivesAReason) {
    QTemporaryDir dir;
    const QString notLibrary = dir.filePath(QStringLiteral("barscreen-lines.so"));
    std::ofstream(notLibrary.toStdString()) << "not a library\n";
    for (const QString& path : {dir.filePath(QStringLiteral("missing.so")), notLibrary}) {
        std::string reason;
        EXPECT_EQ(LoadLineModule(path, reason), nullptr) << path.toStdString();
        EXPECT_FALSE(reason.empty()) << path.toStdString();
    }
}
