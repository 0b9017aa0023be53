#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Where each character of a GBK text sits on the bar: a double-byte character takes 16 dot
// columns, a single byte 8. A lead byte with no byte after it counts as a single byte.
struct CharSpan {
    std::size_t first = 0; // index of its first byte
    std::size_t bytes = 1; // 1 or 2
    int x = 0;             // first dot column
    int width() const { return static_cast<int>(bytes) * 8; }
};

std::vector<CharSpan> LayOutText(const std::uint8_t* chars, std::size_t size);

// A page of a text: its bytes from `first` up to `end`.
struct TextPage {
    std::size_t first = 0;
    std::size_t end = 0;
};

// The text in pages as wide as a bar `width` dots wide at most, cut between characters; a
// character wider than the bar makes a page of its own.
std::vector<TextPage> LayOutPages(const std::uint8_t* chars, std::size_t size, int width);
