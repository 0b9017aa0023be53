#pragma once

#include "data/ProgramRecord.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Whole-file reads and writes for test fixtures.
inline QByteArray FileContents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void PutFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A data file as the format lays it out, built byte by byte without the writer.
inline QByteArray FileImage(std::uint16_t screenNo, std::uint16_t width, int countByte,
                            std::uint32_t flag, const std::vector<ProgramRecord>& records,
                            const ProgramRecord* powerOn = nullptr) {
    QByteArray file("Wendrell V1.0", 14); // with its zero byte
    file.append(char(screenNo & 0xFF)).append(char(screenNo >> 8));
    file.append(char(width & 0xFF)).append(char(width >> 8));
    file.append(char(countByte));
    for (int i = 0; i < 4; ++i)
        file.append(char(flag >> (8 * i)));
    if (powerOn)
        file.append(reinterpret_cast<const char*>(powerOn), sizeof *powerOn);
    for (const ProgramRecord& r : records)
        file.append(reinterpret_cast<const char*>(&r), sizeof r);
    return file;
}
