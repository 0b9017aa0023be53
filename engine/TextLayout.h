#pragma once

#include <cstddef>
#include <cstdint>

// Where each character of a GBK text sits on the bar: a double-byte character takes 16 dot
// columns, a single byte 8. A lead byte with no byte after it counts as a single byte.
namespace engine {

inline constexpr bool IsLeadByte(std::uint8_t byte) {
    return byte >= 0x81 && byte <= 0xFE;
}

// The bytes (1 or 2) of the character that starts at `at`.
inline std::size_t CharBytes(const std::uint8_t* chars, std::size_t size, std::size_t at) {
    return IsLeadByte(chars[at]) && at + 1 < size ? 2 : 1;
}

// A page of a text: its bytes from `first` up to `end`.
struct TextPage {
    std::uint16_t first = 0;
    std::uint16_t end = 0;
};

// A text of a program's cells has at most a page a byte.
inline constexpr std::size_t kMaxPages = 510;

// The text in pages as wide as a bar `width` dots wide at most, cut
// between characters; a character wider than the bar makes a page of its own. Writes the
// pages to `pages`, room for one a byte of the text, and returns how many.
std::size_t LayOutPages(const std::uint8_t* chars, std::size_t size, int width, TextPage* pages);

} // namespace engine
