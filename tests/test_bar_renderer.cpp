/*
 * Checks which dots RenderBar lights, and in which colours, by reading rows of the picture back as
 * strings. TextView makes a view from GBK bytes and their colours, RenderBar draws it with the
 * font that Font loads once, and Row turns a stretch of one bar row into letters to compare. Texts
 * are held against rows written out by hand, the date against what RenderText draws for the same
 * characters. A view that is unlit or blank must leave the whole bar dark.
 */
#include "sim/screen/BarRenderer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// R, G, Y for lit dots, '.' for dark ones.
std::string Row(const DotImage& image, int row, int from, int to) {
    std::string out;
    // The end column is exclusive: from 0 to 8 gives eight characters. At takes the column first,
    // then the row.
    for (int x = from; x < to; ++x) {
        switch (image.At(x, row)) {
        case Dot::Off:
            out += '.';
            break;
        case Dot::Red:
            out += 'R';
            break;
        case Dot::Green:
            out += 'G';
            break;
        case Dot::Yellow:
            out += 'Y';
            break;
        }
    }
    return out;
}

const DotFont& Font() {
    static DotFont font;
    // The font is loaded on the first call only, but its outcome is kept and checked on each call,
    // so without the font each test that draws fails with the name of the package.
    static bool loaded = [] {
        std::string error;
        return font.Load(DotFont::kDefaultPath, error);
    }();
    EXPECT_TRUE(loaded) << "needs the Debian package unifont";
    return font;
}

// Colours go by byte, not by character: a double-byte character takes two, the first for its left
// 8 columns and the second for its right 8. In these tests 0 is yellow, 1 green, 2 red and 3
// mixed.
BarView TextView(const std::string& gbk, std::vector<std::uint8_t> colours, int x = 0, int y = 0) {
    BarView view;
    view.kind = BarView::Kind::Text;
    view.chars.assign(gbk.begin(), gbk.end());
    view.colours = std::move(colours);
    view.x = x;
    view.y = y;
    return view;
}

} // namespace

// Expected rows read off the glyphs of unifont.hex: "A" is 0041 (row 4: 18, row 9: 7E),
// "中" is 4E2D (row 0: 0100, row 4: 3FF8, row 7: 2108), "·" (GBK A1A4) is 00B7, 8 columns
// wide (row 8: 18).
TEST(BarRenderer, DotRowsOfTextsInTheirColours) {
    struct Case {
        const char* name;
        std::string gbk;
        std::vector<std::uint8_t> colours;
        int width, x, y, row, from, to;
        const char* dots;
    };
    // For example, row 4 of "中" is 3FF8, which lights columns 2 to 12. With the colours {1, 0}
    // columns 2 to 7 are green and 8 to 12 yellow, hence two dots dark, six G, five Y and three
    // dark.
    const Case cases[] = {
        {"ASCII letter, red", "A", {2}, 8, 0, 0, 4, 0, 8, "...RR..."},
        {"ASCII letter, bar row 9", "A", {2}, 8, 0, 0, 9, 0, 8, ".RRRRRR."},
        {"colour change inside a character",
         "\xD6\xD0",
         {1, 0},
         16,
         0,
         0,
         4,
         0,
         16,
         "..GGGGGGYYYYY..."},
        {"letter, then Chinese character, then dark bar",
         "A\xD6\xD0",
         {2, 1, 0},
         32,
         0,
         0,
         4,
         0,
         32,
         "...RR.....GGGGGGYYYYY..........."},
        {"mixed colour: top rows red", "\xD6\xD0", {3, 3}, 16, 0, 0, 0, 0, 16, ".......R........"},
        {"mixed colour: middle rows yellow",
         "\xD6\xD0",
         {3, 3},
         16,
         0,
         0,
         7,
         0,
         16,
         "..Y....Y....Y..."},
        {"mixed colour: bottom rows green",
         "\xD6\xD0",
         {3, 3},
         16,
         0,
         0,
         12,
         0,
         16,
         ".......G........"},
        {"colour above 3 shows yellow", "A", {9}, 8, 0, 0, 4, 0, 8, "...YY..."},
        {"narrow glyph of a double-byte character, centred",
         "\xA1\xA4",
         {2, 1},
         16,
         0,
         0,
         8,
         0,
         16,
         ".......RG......."},
        {"bar narrower than the text", "A\xD6\xD0", {2, 1, 0}, 12, 0, 0, 4, 0, 12, "...RR.....GG"},
        {"text moved right", "A", {1}, 12, 3, 0, 4, 0, 12, "......GG...."},
        {"text moved left off the bar", "A\xD6\xD0", {2, 1, 0}, 8, -8, 0, 4, 0, 8, "..GGGGGG"},
        {"text moved down two rows", "A", {2}, 8, 0, 2, 6, 0, 8, "...RR..."},
        {"a lone lead byte is an empty box", "\xD6", {2}, 8, 0, 0, 2, 0, 8, ".RRRRRR."},
    };
    const std::tm now{};
    for (const Case& c : cases) {
        const DotImage bar = RenderBar(Font(), TextView(c.gbk, c.colours, c.x, c.y), c.width, now);
        ASSERT_EQ(bar.width, c.width) << c.name;
        EXPECT_EQ(Row(bar, c.row, c.from, c.to), c.dots) << c.name;
    }
}

TEST(BarRenderer, DarkFlashAndBlankViewLightNothing) {
    const std::tm now{};
    BarView dark = TextView("A\xD6\xD0", {2, 1, 0});
    dark.lit = false;
    for (const BarView& view : {dark, BarView{}}) {
        const DotImage bar = RenderBar(Font(), view, 40, now);
        for (Dot d : bar.dots)
            ASSERT_EQ(d, Dot::Off);
    }
}

TEST(BarRenderer, DateAndTimeAreCentredInGreen) {
    std::tm now{};
    // std::tm counts years from 1900 and months from 0, so 124, 4 and 1 mean 2024-05-01.
    now.tm_year = 124;
    now.tm_mon = 4;
    now.tm_mday = 1;
    now.tm_hour = 12;
    now.tm_min = 34;
    now.tm_sec = 56;
    BarView view;
    view.kind = BarView::Kind::Date;
    const DotImage date = RenderBar(Font(), view, 96, now);
    // "2024-05-01" is 80 columns: 8 dark columns each side.
    const DotImage expected =
        RenderText(Font(), reinterpret_cast<const std::uint8_t*>("2024-05-01"),
                   std::vector<std::uint8_t>(10, 1).data(), 10);
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(Row(date, row, 0, 8), "........");
        EXPECT_EQ(Row(date, row, 8, 88), Row(expected, row, 0, 80));
        EXPECT_EQ(Row(date, row, 88, 96), "........");
        // The row above is compared with another drawing in colour 1, so this check is the one
        // that pins the colour itself to green.
        EXPECT_EQ(Row(date, row, 8, 88).find_first_of("RY"), std::string::npos);
    }
}
