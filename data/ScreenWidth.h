#pragma once

#include <cstdint>

// The screen's width in dots and the entry of the width lists (the screen dialog's and the
// conversion's): entry 0 is 5 characters of 16 dots. A width stored as 16 bits takes the
// low 16 bits of the rule, as the Windows program stored it (entry -1 still gives 64).
inline std::uint16_t WidthOfEntry(int entry) {
    return static_cast<std::uint16_t>((entry + 5) * 16);
}
// Whole characters; a width below 5 characters gives no entry (negative).
inline int EntryOfWidth(std::uint16_t width) {
    return width / 16 - 5;
}
