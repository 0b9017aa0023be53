/*
 * Carries text between Qt strings and program records as GBK bytes.
 */
#pragma once

#include "data/ProgramRecord.h"
#include "platform/Gbk.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <string>

// Program text in and out of records, through the GBK codec.
inline void PutText(ProgramRecord& record, const QString& text) {
    // Bytes after a short text stay zero; a longer one is cut at kCells bytes.
    char buffer[ProgramRecord::kCells] = {};
    const std::string bytes = gbk::Encode(text);
    std::memcpy(buffer, bytes.data(), std::min(bytes.size(), sizeof buffer));
    record.SetText(buffer);
}

// TextLength bounds the decoding, so no terminator is needed.
inline QString TextOf(const ProgramRecord& record) {
    char buffer[ProgramRecord::kCells];
    record.GetText(buffer);
    return gbk::Decode(std::string_view(buffer, record.TextLength()));
}
