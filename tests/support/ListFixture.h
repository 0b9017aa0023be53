#pragma once

#include "data/ProgramRecord.h"
#include "data/QsdFile.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// A list of programs as a data file holds it, for the command line's tests.
struct List {
    std::vector<ProgramRecord> programs;
    std::optional<ProgramRecord> powerOn;
    std::uint16_t screen = 0;
    std::uint16_t width = 160;
};

// `list` written as the data file `name` in `dir`; its path.
inline QString Write(const QTemporaryDir& dir, const char* name, const List& list) {
    const QString path = dir.filePath(name);
    const qsd::Header header{list.screen, list.width, static_cast<int>(list.programs.size()),
                             list.powerOn ? 1u : 0u};
    ProgramRecord none{};
    EXPECT_EQ(qsd::WriteFile(QFile::encodeName(path).constData(), header, list.programs.data(),
                             list.powerOn ? *list.powerOn : none),
              qsd::Result::Ok);
    return path;
}
