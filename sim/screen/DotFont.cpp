/*
 * Reads a Unifont .hex file line by line into a map from code point to bitmap, which Find then
 * searches. A line of the wrong shape is skipped and does not fail the load. Rows of both widths
 * are stored with the leftmost column in bit 15, so callers read them the same way.
 */
#include "sim/screen/DotFont.h"

#include <fstream>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

bool DotFont::Load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the dot font " + path + " (Debian package unifont)";
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t colon = line.find(':');
        // The code before the colon must have one to six digits, which always fits a char32_t.
        if (colon == std::string::npos || colon == 0 || colon > 6)
            continue;
        char32_t code = 0;
        bool good = true;
        for (std::size_t i = 0; i < colon && good; ++i) {
            const int d = HexDigit(line[i]);
            good = d >= 0;
            code = code * 16 + static_cast<char32_t>(d);
        }
        const std::string_view digits = std::string_view(line).substr(colon + 1);
        // Sixteen rows share the digits: 32 make two a row (8 columns), 64 make four (16 columns).
        // Any other length marks the line to be skipped.
        const std::size_t perRow = digits.size() == 32 ? 2 : digits.size() == 64 ? 4 : 0;
        if (!good || perRow == 0)
            continue;
        Glyph glyph;
        glyph.width = perRow == 2 ? 8 : 16;
        for (int row = 0; row < 16 && good; ++row) {
            std::uint16_t bits = 0;
            for (std::size_t k = 0; k < perRow; ++k) {
                const int d = HexDigit(digits[row * perRow + k]);
                good = good && d >= 0;
                // The mask keeps a bad digit's -1 from setting every bit; such a glyph is
                // discarded after the loop anyway.
                bits = static_cast<std::uint16_t>(bits << 4 | (d & 0xF));
            }
            // An 8-column row moves to the high byte: 0x18 becomes 0x1800.
            glyph.rows[row] = perRow == 2 ? static_cast<std::uint16_t>(bits << 8) : bits;
        }
        if (good)
            m_glyphs[code] = glyph;
    }
    if (m_glyphs.empty()) {
        error = "no glyphs in " + path;
        return false;
    }
    return true;
}

// The pointer leads into the map, whose entries stay in place when it grows, so it holds as long
// as the font does.
const DotFont::Glyph* DotFont::Find(char32_t codePoint) const {
    auto it = m_glyphs.find(codePoint);
    return it == m_glyphs.end() ? nullptr : &it->second;
}
