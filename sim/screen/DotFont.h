#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

// The 16-dot glyphs of a GNU Unifont .hex file: one line a glyph, "XXXX:" and 32 hex digits
// (8 columns) or 64 (16 columns), row by row from the top.
class DotFont {
public:
    static constexpr const char* kDefaultPath = "/usr/share/unifont/unifont.hex";

    struct Glyph {
        int width = 0;                        // 8 or 16
        std::array<std::uint16_t, 16> rows{}; // bit 15 is the leftmost column
        bool Lit(int column, int row) const { return (rows[row] >> (15 - column)) & 1; }
    };

    // False, and `error` set, when the file cannot be read or holds no glyph.
    bool Load(const std::string& path, std::string& error);
    const Glyph* Find(char32_t codePoint) const;

private:
    std::unordered_map<char32_t, Glyph> m_glyphs;
};
