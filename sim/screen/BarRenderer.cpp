/*
 * Draws text and playback views into a grid of dots by giving the engine's drawing code two small
 * adapters: one looks glyphs up in the font, the other writes the engine's red and green flags
 * into the image. RenderBar copies a BarView into a temporary engine program and has the engine
 * draw it; RenderFirstPage cuts a record's text to its first page and goes through RenderBar.
 * RenderText skips the view and draws bytes directly. The adapters hold references only, so the
 * font and the image must outlive them.
 */
#include "sim/screen/BarRenderer.h"

#include "engine/Draw.h"
#include "platform/Gbk.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <string_view>

namespace {

// The font file's glyphs, found by the characters' code points.
class FontGlyphs final : public engine::IGlyphs {
public:
    explicit FontGlyphs(const DotFont& font) : m_font(font) {}
    bool Find(const std::uint8_t* bytes, std::size_t size, engine::Glyph& glyph) const override {
        const QString text =
            gbk::Decode(std::string_view(reinterpret_cast<const char*>(bytes), size));
        const QList<uint> codes = text.toUcs4();
        // The bytes must decode to exactly one character. U+FFFD is the replacement character a
        // decoder puts in for bytes it cannot read, so it counts as no glyph.
        if (codes.size() != 1 || codes[0] == 0xFFFD)
            return false;
        const DotFont::Glyph* found = m_font.Find(codes[0]);
        if (found == nullptr)
            return false;
        glyph.width = found->width;
        for (int row = 0; row < DotImage::kRows; ++row)
            glyph.rows[row] = found->rows[static_cast<std::size_t>(row)];
        return true;
    }

private:
    const DotFont& m_font;
};

// The engine's red and green planes as the picture's dots.
class ImageDots final : public engine::IDots {
public:
    explicit ImageDots(DotImage& image) : m_image(image) {}
    void Set(int x, int y, bool red, bool green) override {
        // A page may sit partly off the bar, with negative positions too, and DotImage::Set checks
        // no bounds, so dots outside are dropped here.
        if (x < 0 || x >= m_image.width || y < 0 || y >= DotImage::kRows)
            return;
        m_image.Set(x, y,
                    red && green ? Dot::Yellow
                    : red        ? Dot::Red
                    : green      ? Dot::Green
                                 : Dot::Off);
    }

private:
    DotImage& m_image;
};

// The drawing reads the date and the time only.
engine::ClockSetting ClockOf(const std::tm& t) {
    engine::ClockSetting c;
    // std::tm counts years from 1900 and months from 0: tm_year 124 and tm_mon 0 become 2024 and
    // 1. ClockReading does the reverse.
    c.year = static_cast<std::uint16_t>(t.tm_year + 1900);
    c.month = static_cast<std::uint8_t>(t.tm_mon + 1);
    c.day = static_cast<std::uint8_t>(t.tm_mday);
    c.hour = static_cast<std::uint8_t>(t.tm_hour);
    c.minute = static_cast<std::uint8_t>(t.tm_min);
    c.second = static_cast<std::uint8_t>(t.tm_sec);
    return c;
}

} // namespace

DotImage RenderText(const DotFont& font, const std::uint8_t* chars, const std::uint8_t* colours,
                    std::size_t size) {
    // Eight columns a byte, so a two-byte character gets 16 and five bytes make an image 40 wide.
    DotImage image(static_cast<int>(size) * 8);
    ImageDots dots(image);
    engine::DrawText(FontGlyphs(font), chars, colours, size, 0, 0, dots);
    return image;
}

std::tm ClockReading(const QDateTime& clock) {
    std::tm tm{};
    tm.tm_year = clock.date().year() - 1900;
    tm.tm_mon = clock.date().month() - 1;
    tm.tm_mday = clock.date().day();
    tm.tm_hour = clock.time().hour();
    tm.tm_min = clock.time().minute();
    tm.tm_sec = clock.time().second();
    return tm;
}

DotImage RenderBar(const DotFont& font, const BarView& view, int width, const std::tm& now) {
    DotImage bar(width);
    ImageDots dots(bar);
    engine::Program shown;
    shown.Clear();
    // Text beyond the engine program's cells is cut off. The loop indexes both vectors by the same
    // count, so there must be a colour for every character byte.
    const std::size_t n = std::min<std::size_t>(view.chars.size(), engine::Program::kCells);
    for (std::size_t i = 0; i < n; ++i)
        shown.cells[i] = {view.colours[i], view.chars[i]};
    engine::View at;
    // The kind is carried over by its number, so both Kind enumerations must keep the same order.
    at.kind = static_cast<engine::View::Kind>(view.kind);
    // The view points at the local program, which must therefore live until DrawView returns.
    at.show = &shown;
    at.to = static_cast<std::uint16_t>(n);
    at.x = view.x;
    at.y = view.y;
    at.lit = view.lit;
    engine::DrawView(FontGlyphs(font), at, width, ClockOf(now), dots);
    return bar;
}

DotImage RenderFirstPage(const DotFont& font, const ProgramRecord& record, int width) {
    BarView view;
    view.kind = BarView::Kind::Text;
    for (std::uint16_t i = 0; i < record.TextLength(); ++i) {
        view.chars.push_back(record.GetCellChar(i));
        view.colours.push_back(record.GetCellColour(i));
    }
    // One slot a byte is set aside for the layout to fill, then the list is cut to the number of
    // pages it returns.
    std::vector<engine::TextPage> pages(view.chars.size());
    pages.resize(engine::LayOutPages(view.chars.data(), view.chars.size(), width, pages.data()));
    // Empty text has no pages; the end is then 0 and the bar is drawn from an empty view.
    const std::size_t end = pages.empty() ? 0 : pages.front().end;
    view.chars.resize(end);
    view.colours.resize(end);
    return RenderBar(font, view, width, std::tm{});
}
