/*
 * Finds frames in a byte stream. Push collects bytes and Next hands out one event at a time, so
 * call Next until it returns an empty event. An event's bytes are dropped only at the next Push or
 * Next, since its payload points into the buffer; use or copy it before then.
 */
#include "engine/FrameReceiver.h"

#include "engine/Crc.h"

#include <cstring>

namespace engine {

bool FrameReceiver::Push(std::uint8_t byte, std::uint32_t nowMs) {
    Drop(pendingDrop_);
    lastByteMs_ = nowMs;
    // When full, the byte is refused, not stored.
    if (size_ == sizeof held_)
        return false;
    held_[size_++] = byte;
    return true;
}

bool FrameReceiver::SoundHeaderAt(std::size_t at) const {
    const std::uint8_t* h = held_ + at;
    // The caller makes sure a whole header is held.
    return h[0] == 0xAA && h[1] == 0x55 && (h[2] & 0x40) == 0 && Crc8(h + 2, 4) == h[6];
}

void FrameReceiver::Drop(std::size_t count) {
    if (count == 0)
        return;
    std::memmove(held_, held_ + count, size_ - count);
    size_ -= count;
    pendingDrop_ = 0;
}

FrameReceiver::Event FrameReceiver::Next(std::uint32_t nowMs) {
    Drop(pendingDrop_);
    for (;;) {
        // Skip to the next place that may start a header; keep a trailing "AA" or "AA 55 ..."
        // that more bytes may complete.
        std::size_t at = 0;
        while (at < size_ && !(held_[at] == 0xAA && (at + 1 == size_ || held_[at + 1] == 0x55)))
            ++at;
        Drop(at);
        if (size_ < kHeaderSize)
            return {};
        if (!SoundHeaderAt(0)) {
            // Only one byte goes, as a real header may begin inside the false one.
            Drop(1);
            continue;
        }
        Event event;
        event.address = held_[2];
        event.sequence = held_[3];
        event.command = held_[4];
        event.length = held_[5];
        const std::size_t whole = kHeaderSize + event.length + 2;
        if (size_ < whole) {
            // Unsigned subtraction stays right when the millisecond counter wraps.
            if (nowMs - lastByteMs_ < kQuietMs)
                return {};
            // Cut short: the line went quiet inside it.
            event.kind = Kind::Damaged;
            pendingDrop_ = 1;
            return event;
        }
        const std::uint16_t crc =
            static_cast<std::uint16_t>(held_[whole - 2] << 8 | held_[whole - 1]);
        // Covers the address up to the payload's end, leaving out the two start bytes and the CRC
        // itself.
        if (Crc16(held_ + 2, whole - 4) != crc) {
            event.kind = Kind::Damaged;
            pendingDrop_ = 1;
            return event;
        }
        event.kind = Kind::Frame;
        event.payload = held_ + kHeaderSize;
        event.crc = crc;
        pendingDrop_ = whole;
        return event;
    }
}

} // namespace engine
