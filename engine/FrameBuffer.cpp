/*
 * Keeps the dots as two bit planes. Set writes both planes, so a new colour replaces the old one
 * instead of mixing with it, and SetWidth's clamp keeps each column that passes the bounds test
 * inside the planes.
 */
#include "engine/FrameBuffer.h"

#include <cstring>

namespace engine {

void FrameBuffer::SetWidth(int width) {
    width_ = width < 1 ? 1 : width > kMaxWidth ? kMaxWidth : width;
    Clear();
}

void FrameBuffer::Clear() {
    std::memset(red_, 0, sizeof red_);
    std::memset(green_, 0, sizeof green_);
}

void FrameBuffer::Set(int x, int y, bool red, bool green) {
    if (x < 0 || x >= width_ || y < 0 || y >= kRows)
        return;
    // The leftmost dot is the highest bit: column 10 is 0x20 in byte 1.
    const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
    auto put = [&](Plane& plane, bool on) {
        if (on)
            plane[y][x / 8] |= bit;
        else
            plane[y][x / 8] &= static_cast<std::uint8_t>(~bit);
    };
    put(red_, red);
    put(green_, green);
}

bool FrameBuffer::Get(const Plane& plane, int x, int y) const {
    if (x < 0 || x >= width_ || y < 0 || y >= kRows)
        return false;
    return (plane[y][x / 8] & (0x80 >> (x % 8))) != 0;
}

} // namespace engine
