#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

// The model's own program record: the 1024 bytes as the format lays them out (four
// attribute bytes, then 510 cells of a colour byte and a character byte).
namespace model {

constexpr int kCells = 510;
using Record = std::array<std::uint8_t, 1024>;

inline Record Cleared() {
    Record r{};
    return r;
}
inline std::uint8_t& Char(Record& r, int cell) {
    return r[5 + 2 * cell];
}
inline std::uint8_t CharAt(const Record& r, int cell) {
    return r[5 + 2 * cell];
}
inline std::uint8_t& Colour(Record& r, int cell) {
    return r[4 + 2 * cell];
}
inline std::uint8_t ColourAt(const Record& r, int cell) {
    return r[4 + 2 * cell];
}
inline int Length(const Record& r) {
    int n = 0;
    while (n < kCells && CharAt(r, n) != 0)
        ++n;
    return n;
}
inline bool IsEmpty(const Record& r) {
    return CharAt(r, 0) == 0;
}
inline std::string TextBytes(const Record& r) {
    std::string t;
    for (int i = 0; i < Length(r); ++i)
        t += static_cast<char>(CharAt(r, i));
    return t;
}
// The text replaced by `bytes` (at most 510) and zeros after it; colours stay.
inline void PutText(Record& r, const std::string& bytes) {
    for (int i = 0; i < kCells; ++i)
        Char(r, i) = i < static_cast<int>(bytes.size()) ? static_cast<std::uint8_t>(bytes[i]) : 0;
}

// What a screen keeps of a program it received: the attributes and the cells of the text;
// every cell after the text is zero.
inline Record AsReceived(const Record& r) {
    Record out = Cleared();
    std::memcpy(out.data(), r.data(), 4);
    const int n = Length(r);
    std::memcpy(out.data() + 4, r.data() + 4, static_cast<std::size_t>(2 * n));
    return out;
}

} // namespace model
