#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Cuts an input into the pieces in which a line would deliver it. Each piece's length and
// hint (for the harness's own choices: a quiet line, a clock step) follow from the input
// itself, so that a failing input reproduces exactly.
struct LinePiece {
    std::size_t offset;
    std::size_t size;
    std::uint8_t hint;
};

inline std::vector<LinePiece> LinePieces(const std::uint8_t* data, std::size_t size) {
    std::vector<LinePiece> pieces;
    for (std::size_t at = 0, k = 0; at < size; ++k) {
        const auto mix = static_cast<std::uint8_t>(data[at] ^ (k * 0x9D));
        const std::size_t n = std::min<std::size_t>(size - at, 1 + mix % 40);
        const auto hint = static_cast<std::uint8_t>(data[at + n - 1] ^ (k * 0x3B));
        pieces.push_back(LinePiece{at, n, hint});
        at += n;
    }
    return pieces;
}
