/*
 * Finds a glyph in tables that hold only the characters present: a presence bit tells whether
 * there is one, and the number of set bits before it gives its place in the packed rows. For
 * double bytes wideStart already counts the rows of earlier lead bytes, so bits are counted within
 * one row only.
 */
#include "engine/Glyphs.h"

namespace engine {

namespace {

bool Bit(const std::uint8_t* bits, int at) {
    return (bits[at / 8] >> (at % 8)) & 1;
}

int BitsBefore(const std::uint8_t* bits, int at) {
    int count = 0;
    for (int i = 0; i < at; ++i)
        count += Bit(bits, i);
    return count;
}

} // namespace

int TrailIndex(std::uint8_t trail) {
    if (trail < 0x40 || trail == 0x7F || trail == 0xFF)
        return -1;
    // The gap at 0x7F is closed: 0x7E gives 62, 0x80 gives 63 and 0xFE gives 189.
    return trail - 0x40 - (trail > 0x7F ? 1 : 0);
}

bool FindGlyph(const GlyphTable& table, const std::uint8_t* bytes, std::size_t size, Glyph& glyph) {
    if (size == 1) {
        if (!Bit(table.singlePresent, bytes[0]))
            return false;
        const std::uint8_t* rows =
            table.singleRows + 16 * BitsBefore(table.singlePresent, bytes[0]);
        glyph.width = 8;
        // The eight dots go into the high byte, since bit 15 is the leftmost column.
        for (int row = 0; row < 16; ++row)
            glyph.rows[row] = static_cast<std::uint16_t>(rows[row] << 8);
        return true;
    }
    if (size != 2 || bytes[0] < 0x81 || bytes[0] == 0xFF)
        return false;
    const int lead = bytes[0] - 0x81;
    const int trail = TrailIndex(bytes[1]);
    const std::uint8_t* present = table.widePresent + lead * kTrailRowBytes;
    if (trail < 0 || !Bit(present, trail))
        return false;
    const std::uint8_t* rows =
        table.wideRows + 32 * (table.wideStart[lead] + BitsBefore(present, trail));
    glyph.width = 16;
    for (int row = 0; row < 16; ++row)
        glyph.rows[row] = static_cast<std::uint16_t>(rows[2 * row] << 8 | rows[2 * row + 1]);
    return true;
}

} // namespace engine
