#pragma once

#include <cstddef>
#include <cstdint>

// The 16-dot glyphs of the GBK characters as a table made at build time from GNU Unifont
// (firmware/host/MakeGlyphTable), the glyphs the simulator draws. A double-byte character's
// glyph is 16 columns wide, a narrow one already centred in them; a single byte's 8 columns.
// Characters without a glyph are not in the table (the bar shows an empty box for them).
namespace engine {

struct GlyphTable {
    const std::uint8_t* singlePresent; // 256 bits, bit b of byte b/8: the byte has a glyph
    const std::uint8_t* singleRows;    // 16 bytes a glyph, the bytes' glyphs in order
    const std::uint8_t* widePresent;   // 126 rows (lead bytes 0x81-0xFE) of 190 trail bits
    const std::uint16_t* wideStart;    // how many glyphs come before each lead byte's row
    const std::uint8_t* wideRows;      // 32 bytes a glyph: each row's left byte, then right
};

inline constexpr int kLeadBytes = 126;
inline constexpr int kTrailBytes = 190; // 0x40-0xFE without 0x7F
inline constexpr int kTrailRowBytes = (kTrailBytes + 7) / 8;

// The build's table.
extern const GlyphTable kGlyphs;

struct Glyph {
    int width = 0;               // 8 or 16
    std::uint16_t rows[16] = {}; // bit 15 is the leftmost column
};

// The position of a trail byte in its lead byte's row; -1 for a byte that ends no character.
int TrailIndex(std::uint8_t trail);

// The glyph of a character of one or two GBK bytes; false when the table has none.
bool FindGlyph(const GlyphTable& table, const std::uint8_t* bytes, std::size_t size, Glyph& glyph);

} // namespace engine
