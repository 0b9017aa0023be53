/*
 * Draws a View as lit dots. DrawView copies the shown cells, or formats the clock, into character
 * and colour arrays; DrawText then walks these character by character, looks up each glyph and
 * sets its dots. DrawView puts a RowClip between DrawText and the target, so text that is partly
 * off the bar needs no special care in the drawing loops.
 */
#include "engine/Draw.h"

namespace engine {

namespace {

constexpr std::uint8_t kDateTimeColour = 1; // green
constexpr int kRows = 16;

// Leaves the outermost columns free, so neighbouring boxes stay apart: 8 dots wide, the box spans
// columns 1-6.
void DrawBox(IDots& dots, int x0, int y0, int width, bool red, bool green) {
    for (int y = 2; y <= 13; ++y)
        for (int x = 1; x <= width - 2; ++x)
            if (y == 2 || y == 13 || x == 1 || x == width - 2)
                dots.Set(x0 + x, y0 + y, red, green);
}

// Writes `value` as `digits` decimal digits.
char* Digits(char* out, int value, int digits) {
    // Filled from the right, which gives leading zeros: 7 in two digits is "07". Digits that do
    // not fit are lost.
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + digits;
}

// "YYYY-MM-DD" or "HH:MM:SS"; returns its length.
std::size_t FormatClock(const ClockSetting& c, bool date, char* out) {
    const int a = date ? c.year : c.hour, b = date ? c.month : c.minute,
              d = date ? c.day : c.second;
    const char separator = date ? '-' : ':';
    char* p = Digits(out, a, date ? 4 : 2);
    *p++ = separator;
    p = Digits(p, b, 2);
    *p++ = separator;
    p = Digits(p, d, 2);
    // 10 for a date, 8 for a time; no zero byte is added.
    return static_cast<std::size_t>(p - out);
}

// Dots of rows 0-15 only: a page moved up or down loses the rows it moved off the bar.
class RowClip final : public IDots {
public:
    RowClip(IDots& to, int width) : to_(to), width_(width) {}
    void Set(int x, int y, bool red, bool green) override {
        if (y >= 0 && y < kRows && x >= 0 && x < width_)
            to_.Set(x, y, red, green);
    }

private:
    IDots& to_;
    int width_;
};

} // namespace

void DrawText(const IGlyphs& glyphs, const std::uint8_t* chars, const std::uint8_t* colours,
              std::size_t size, int x, int y, IDots& dots) {
    for (std::size_t at = 0; at < size;) {
        const std::size_t bytes = CharBytes(chars, size, at);
        const int first = x + static_cast<int>(at) * 8;
        const int width = static_cast<int>(bytes) * 8;
        const std::size_t cell = at;
        // Advanced before the early `continue`s below, which would otherwise loop on the same
        // character; `cell` keeps its start.
        at += bytes;
        auto put = [&](int column, int row) {
            bool red = false, green = false;
            // A two-byte character can have two colours: columns 0-7 take the first byte's, 8-15
            // the second's. The row is the glyph's own, so colour bands move with the text.
            ColourPlanes(colours[cell + static_cast<std::size_t>(column / 8)], row, red, green);
            dots.Set(first + column, y + row, red, green);
        };
        if (bytes == 1 && chars[cell] < 0x20)
            continue; // control characters show as a gap
        Glyph glyph;
        // A glyph wider than its cell also becomes a box, as it would run into the next character.
        if (!glyphs.Find(chars + cell, bytes, glyph) || glyph.width > width) {
            bool red = false, green = false;
            // The whole box takes the colour of row 7, so colour 3 gives a yellow box, not a
            // banded one.
            ColourPlanes(colours[cell], 7, red, green);
            DrawBox(dots, first, y, width, red, green);
            continue;
        }
        // An 8-dot glyph in a 16-dot cell starts at column 4. Bit 15 of a glyph row is its
        // leftmost dot.
        const int offset = (width - glyph.width) / 2; // a narrow glyph in a wide cell: centred
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < glyph.width; ++column)
                if ((glyph.rows[row] >> (15 - column)) & 1)
                    put(offset + column, row);
    }
}

void DrawView(const IGlyphs& glyphs, const View& view, int width, const ClockSetting& clock,
              IDots& dots) {
    if (!view.lit)
        return;
    RowClip bar(dots, width);
    if (view.kind == View::Kind::Text) {
        std::uint8_t chars[Program::kCells];
        std::uint8_t colours[Program::kCells];
        // The range must lie within the show's cells; the arrays hold kCells entries and nothing
        // here checks it.
        const std::size_t n = view.to - view.from;
        for (std::size_t i = 0; i < n; ++i) {
            chars[i] = view.show->cells[view.from + i].ch;
            colours[i] = view.show->cells[view.from + i].colour;
        }
        DrawText(glyphs, chars, colours, n, view.x, view.y, bar);
    } else if (view.kind == View::Kind::Date || view.kind == View::Kind::Time) {
        char text[16];
        const std::size_t n = FormatClock(clock, view.kind == View::Kind::Date, text);
        std::uint8_t colours[16];
        for (std::size_t i = 0; i < n; ++i)
            colours[i] = kDateTimeColour;
        const int textWidth = static_cast<int>(n) * 8;
        // A date is 80 dots wide and starts at column 40 on a 160-dot bar. On a bar narrower than
        // the text it starts at 0, so the left end stays visible.
        const int x = textWidth < width ? (width - textWidth) / 2 : 0;
        DrawText(glyphs, reinterpret_cast<const std::uint8_t*>(text), colours, n, x, view.y, bar);
    }
}

} // namespace engine
