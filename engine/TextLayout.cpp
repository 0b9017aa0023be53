/*
 * Fills each page with as many characters as fit and starts the next at the one that does not.
 */
#include "engine/TextLayout.h"

namespace engine {

std::size_t LayOutPages(const std::uint8_t* chars, std::size_t size, int width, TextPage* pages) {
    std::size_t count = 0;
    std::size_t from = 0;
    int used = 0;
    for (std::size_t i = 0; i < size;) {
        const std::size_t n = CharBytes(chars, size, i);
        const int charWidth = static_cast<int>(n) * 8;
        // At width 160 ten double-byte characters fill a page. The test for used > 0 keeps a too
        // wide character from leaving an empty page before it.
        if (used > 0 && used + charWidth > width) {
            pages[count++] = {static_cast<std::uint16_t>(from), static_cast<std::uint16_t>(i)};
            from = i;
            used = 0;
        }
        used += charWidth;
        i += n;
    }
    if (from < size)
        pages[count++] = {static_cast<std::uint16_t>(from), static_cast<std::uint16_t>(size)};
    return count;
}

} // namespace engine
