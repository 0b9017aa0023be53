#pragma once

#include "data/ProgramRecord.h"

#include <cstring>
#include <string>

// A program of `chars` Chinese characters in GBK with colours changing every character.
inline void MakeProgram(ProgramRecord& r, int index, int chars = 20) {
    r.Clear();
    r.SetEntryMode(static_cast<std::uint8_t>(index % 5));
    r.SetSpeed(static_cast<std::uint8_t>(index % 10));
    r.SetDelay(static_cast<std::uint8_t>((index % 25) * 10));
    char text[ProgramRecord::kCells] = {};
    for (int i = 0; i < chars && 2 * i + 1 < ProgramRecord::kCells - 1; ++i) {
        text[2 * i] = static_cast<char>(0xB0 + (index + i) % 0x40);
        text[2 * i + 1] = static_cast<char>(0xA1 + i % 0x5D);
        r.SetCellColour(static_cast<std::uint16_t>(2 * i), static_cast<std::uint8_t>(i % 4));
        r.SetCellColour(static_cast<std::uint16_t>(2 * i + 1), static_cast<std::uint8_t>(i % 4));
    }
    r.SetText(text);
}

// One line of text per program, GBK, ended by CR LF.
inline std::string MakeTextLine(int index, int chars = 20) {
    ProgramRecord r;
    MakeProgram(r, index, chars);
    char text[ProgramRecord::kCells];
    r.GetText(text);
    return std::string(text, r.TextLength()) + "\r\n";
}
