#pragma once

#include <cstddef>
#include <cstdint>

// The screen's side of the line's framing, with no heap: bytes go in as they are read, frames
// come out. It skips noise up to "AA 55" and a sound header, takes a frame only when its CRC
// holds, looks again from the byte after a failed or cut-short frame's start, and gives up an
// unfinished frame once the line has been quiet for 30 ms (time is given, in milliseconds).
namespace engine {

class FrameReceiver {
public:
    static constexpr std::size_t kHeaderSize = 7;
    static constexpr std::size_t kMaxFrame = kHeaderSize + 255 + 2;
    static constexpr std::uint32_t kQuietMs = 30;

    enum class Kind { None, Frame, Damaged };
    struct Event {
        Kind kind = Kind::None;
        std::uint8_t address = 0; // as on the wire: screen number, bit 7 for a reply
        std::uint8_t sequence = 0;
        std::uint8_t command = 0;
        std::uint8_t length = 0;
        const std::uint8_t* payload = nullptr; // valid until the next call; sound frames only
        std::uint16_t crc = 0;                 // the frame's CRC-16, for repeats
    };

    // One byte read from the line at `nowMs`. False when the receiver's buffer is full (the
    // byte is lost, as any byte of an overrun).
    bool Push(std::uint8_t byte, std::uint32_t nowMs);
    // The next frame or damaged header among the bytes held; Kind::None when there is none yet.
    Event Next(std::uint32_t nowMs);

private:
    bool SoundHeaderAt(std::size_t at) const;
    void Drop(std::size_t count);

    std::uint8_t held_[2 * kMaxFrame] = {};
    std::size_t size_ = 0;
    std::size_t pendingDrop_ = 0;
    std::uint32_t lastByteMs_ = 0;
};

} // namespace engine
