#include "sim/screen/BarRenderer.h"

#include "platform/Gbk.h"
#include "sim/screen/TextLayout.h"

#include <QList>
#include <QString>

#include <string_view>

namespace {

constexpr std::uint8_t kDateTimeColour = 1; // green

// The glyph of one character, or nothing for a character that has none.
const DotFont::Glyph* GlyphOf(const DotFont& font, const std::uint8_t* bytes, std::size_t n) {
    const QString text = gbk::Decode(std::string_view(reinterpret_cast<const char*>(bytes), n));
    const QList<uint> codes = text.toUcs4();
    if (codes.size() != 1 || codes[0] == 0xFFFD)
        return nullptr;
    return font.Find(codes[0]);
}

void DrawBox(DotImage& image, int x0, int width, Dot dot) {
    for (int y = 2; y <= 13; ++y)
        for (int x = 1; x <= width - 2; ++x)
            if (y == 2 || y == 13 || x == 1 || x == width - 2)
                image.Set(x0 + x, y, dot);
}

} // namespace

DotImage RenderText(const DotFont& font, const std::uint8_t* chars, const std::uint8_t* colours,
                    std::size_t size) {
    DotImage image(static_cast<int>(size) * 8);
    for (const CharSpan& span : LayOutText(chars, size)) {
        const int width = span.width();
        auto dotAt = [&](int column, int row) {
            return ColourDot(colours[span.first + static_cast<std::size_t>(column / 8)], row);
        };
        if (span.bytes == 1 && chars[span.first] < 0x20)
            continue; // control characters show as a gap
        const DotFont::Glyph* glyph = GlyphOf(font, chars + span.first, span.bytes);
        if (glyph == nullptr || glyph->width > width) {
            DrawBox(image, span.x, width, dotAt(0, 7));
            continue;
        }
        const int offset = (width - glyph->width) / 2; // a narrow glyph in a wide cell: centred
        for (int row = 0; row < DotImage::kRows; ++row)
            for (int column = 0; column < glyph->width; ++column)
                if (glyph->Lit(column, row))
                    image.Set(span.x + offset + column, row, dotAt(offset + column, row));
    }
    return image;
}

DotImage RenderBar(const DotFont& font, const BarView& view, int width, const std::tm& now) {
    DotImage bar(width);
    DotImage strip;
    int x = view.x;
    if (view.kind == BarView::Kind::Text) {
        strip = RenderText(font, view.chars.data(), view.colours.data(), view.chars.size());
    } else if (view.kind == BarView::Kind::Date || view.kind == BarView::Kind::Time) {
        char text[32];
        const std::size_t n = std::strftime(
            text, sizeof text, view.kind == BarView::Kind::Date ? "%Y-%m-%d" : "%H:%M:%S", &now);
        const std::vector<std::uint8_t> colours(n, kDateTimeColour);
        strip = RenderText(font, reinterpret_cast<const std::uint8_t*>(text), colours.data(), n);
        x = strip.width < width ? (width - strip.width) / 2 : 0;
    }
    if (!view.lit)
        return bar;
    for (int row = 0; row < DotImage::kRows; ++row) {
        const int from = row - view.y;
        if (from < 0 || from >= DotImage::kRows)
            continue;
        for (int column = 0; column < strip.width; ++column) {
            const int to = x + column;
            if (to >= 0 && to < width)
                bar.Set(to, row, strip.At(column, from));
        }
    }
    return bar;
}

DotImage RenderFirstPage(const DotFont& font, const ProgramRecord& record, int width) {
    BarView view;
    view.kind = BarView::Kind::Text;
    for (std::uint16_t i = 0; i < record.TextLength(); ++i) {
        view.chars.push_back(record.GetCellChar(i));
        view.colours.push_back(record.GetCellColour(i));
    }
    const std::vector<TextPage> pages = LayOutPages(view.chars.data(), view.chars.size(), width);
    const std::size_t end = pages.empty() ? 0 : pages.front().end;
    view.chars.resize(end);
    view.colours.resize(end);
    return RenderBar(font, view, width, std::tm{});
}
