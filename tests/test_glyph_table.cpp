// The firmware's glyph table against the simulator's drawing: every single byte and every
// double-byte cell of GBK, drawn by the simulator from Unifont, lights exactly the dots of the
// table's glyph, and a character the table has no glyph for is the simulator's empty box.
#include "engine/Glyphs.h"
#include "sim/screen/BarRenderer.h"

#include <gtest/gtest.h>

namespace {

// The dots of one character as the simulator draws it in yellow, as 16-bit rows.
bool SimulatorRows(const DotFont& font, const std::uint8_t* bytes, std::size_t size,
                   std::uint16_t rows[16]) {
    const std::uint8_t colours[2] = {0, 0};
    const DotImage image = RenderText(font, bytes, colours, size);
    bool lit = false;
    for (int y = 0; y < 16; ++y) {
        rows[y] = 0;
        for (int x = 0; x < image.width; ++x)
            if (image.At(x, y) != Dot::Off) {
                rows[y] = static_cast<std::uint16_t>(rows[y] | 0x8000 >> x);
                lit = true;
            }
    }
    return lit;
}

// The simulator's empty box for a character `width` columns wide.
void BoxRows(int width, std::uint16_t rows[16]) {
    for (int y = 0; y < 16; ++y) {
        rows[y] = 0;
        for (int x = 1; x <= width - 2; ++x)
            if (y >= 2 && y <= 13 && (y == 2 || y == 13 || x == 1 || x == width - 2))
                rows[y] = static_cast<std::uint16_t>(rows[y] | 0x8000 >> x);
    }
}

void ExpectSame(const DotFont& font, const std::uint8_t* bytes, std::size_t size, int& found) {
    std::uint16_t drawn[16];
    SimulatorRows(font, bytes, size, drawn);
    engine::Glyph glyph;
    std::uint16_t expected[16];
    if (engine::FindGlyph(engine::kGlyphs, bytes, size, glyph)) {
        ++found;
        ASSERT_EQ(glyph.width, static_cast<int>(size) * 8);
        std::copy(std::begin(glyph.rows), std::end(glyph.rows), expected);
    } else {
        BoxRows(static_cast<int>(size) * 8, expected);
    }
    for (int y = 0; y < 16; ++y)
        ASSERT_EQ(drawn[y], expected[y])
            << std::hex << int(bytes[0]) << " " << (size > 1 ? int(bytes[1]) : 0) << " row " << y;
}

} // namespace

TEST(GlyphTable, EveryGbkCharacterIsTheSimulatorsGlyph) {
    DotFont font;
    std::string error;
    ASSERT_TRUE(font.Load(DotFont::kDefaultPath, error)) << error;
    int found = 0;
    for (int b = 0x20; b < 0x100; ++b) {
        const std::uint8_t byte = static_cast<std::uint8_t>(b);
        ExpectSame(font, &byte, 1, found);
    }
    EXPECT_GE(found, 95) << "the printable ASCII bytes at least";
    found = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(lead),
                                           static_cast<std::uint8_t>(trail)};
            ExpectSame(font, bytes, 2, found);
            if (HasFatalFailure())
                return;
        }
    // GBK's 21,886 characters, less those Unifont has no glyph for.
    EXPECT_GT(found, 21000);
}

TEST(GlyphTable, BytesThatEndNoCharacterHaveNoGlyph) {
    for (const std::uint8_t trail : {0x00, 0x3F, 0x7F, 0xFF}) {
        const std::uint8_t bytes[2] = {0xB0, trail};
        engine::Glyph glyph;
        EXPECT_FALSE(engine::FindGlyph(engine::kGlyphs, bytes, 2, glyph)) << int(trail);
    }
    const std::uint8_t notLead[2] = {0x41, 0x42};
    engine::Glyph glyph;
    EXPECT_FALSE(engine::FindGlyph(engine::kGlyphs, notLead, 2, glyph));
}
