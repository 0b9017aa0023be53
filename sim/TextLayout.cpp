/*
 * Splits GBK text into one- and two-byte characters, 8 dots a byte; a lead byte at the end stands
 * alone.
 */
#include "sim/TextLayout.h"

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
