#pragma once

#include "engine/Clock.h"
#include "engine/Colours.h"
#include "engine/FrameBuffer.h"
#include "engine/Glyphs.h"
#include "engine/Playback.h"

#include <cstddef>
#include <cstdint>

// The bar's dots drawn from what the play-out shows: each character's glyph, in the colour of
// its cell (docs/protocol.md, "Dots"), an empty box where there is none.
namespace engine {

// Where glyphs come from: the table in flash on the firmware, the font file on the host.
class IGlyphs {
public:
    virtual bool Find(const std::uint8_t* bytes, std::size_t size, Glyph& glyph) const = 0;

protected:
    ~IGlyphs() = default;
};

// The glyphs of a table made at build time.
class TableGlyphs final : public IGlyphs {
public:
    explicit TableGlyphs(const GlyphTable& table) : table_(table) {}
    bool Find(const std::uint8_t* bytes, std::size_t size, Glyph& glyph) const override {
        return FindGlyph(table_, bytes, size, glyph);
    }

private:
    const GlyphTable& table_;
};

// A GBK text laid out from column `x`, moved `y` rows down: 8 columns a byte, each byte's
// colour on its columns; control characters are a gap. Only lit dots are set.
void DrawText(const IGlyphs& glyphs, const std::uint8_t* chars, const std::uint8_t* colours,
              std::size_t size, int x, int y, IDots& dots);

// The bar `width` dots wide as `view` shows it, on dots that are all dark; the date and the
// time as `clock` reads.
void DrawView(const IGlyphs& glyphs, const View& view, int width, const ClockSetting& clock,
              IDots& dots);

} // namespace engine
