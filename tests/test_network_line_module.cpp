// The network lines' module: found beside the program by the install's rule, and a clear
// reason when what is there is not the module.
#include "comm/NetworkLineLoader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

TEST(NetworkLineModule, LoadsFromWhereThePrograms) {
    std::string reason;
    EXPECT_NE(LoadNetworkLineModule(NetworkLineModulePath(), reason), nullptr) << reason;
}

TEST(NetworkLineModule, WhatIsNotTheModuleGivesAReason) {
    QTemporaryDir dir;
    const QString notLibrary = dir.filePath(QStringLiteral("barscreen-netline.so"));
    std::ofstream(notLibrary.toStdString()) << "not a library\n";
    for (const QString& path : {dir.filePath(QStringLiteral("missing.so")), notLibrary}) {
        std::string reason;
        EXPECT_EQ(LoadNetworkLineModule(path, reason), nullptr) << path.toStdString();
        EXPECT_FALSE(reason.empty()) << path.toStdString();
    }
}
