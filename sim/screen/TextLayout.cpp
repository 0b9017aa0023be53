/*
 * Splits GBK text into characters with their dot columns, then cuts pages only at those character
 * bounds.
 */
#include "sim/screen/TextLayout.h"

#include "platform/Gbk.h"

std::vector<CharSpan> LayOutText(const std::uint8_t* chars, std::size_t size) {
    std::vector<CharSpan> spans;
    int x = 0;
    for (std::size_t i = 0; i < size;) {
        const std::size_t n = gbk::IsLeadByte(chars[i]) && i + 1 < size ? 2 : 1;
        spans.push_back(CharSpan{i, n, x});
        x += static_cast<int>(n) * 8;
        i += n;
    }
    return spans;
}

std::vector<TextPage> LayOutPages(const std::uint8_t* chars, std::size_t size, int width) {
    std::vector<TextPage> pages;
    std::size_t from = 0;
    int used = 0;
    for (const CharSpan& span : LayOutText(chars, size)) {
        // With width 20, two double-byte characters give two pages, as 16 + 16 > 20; `used > 0`
        // keeps an over-wide character from leaving an empty page before it.
        if (used > 0 && used + span.width() > width) {
            pages.push_back({from, span.first});
            from = span.first;
            used = 0;
        }
        used += span.width();
    }
    // The last page is still open here; empty text gives none.
    if (from < size)
        pages.push_back({from, size});
    return pages;
}
