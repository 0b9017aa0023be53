#pragma once

#include "engine/Screen.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The frames that travel between the control and the bar screen (docs/protocol.md):
//   AA 55 | address | sequence | command | length | header check | payload | CRC-16 (high, low)
// The address holds the screen number (0-63) and, in bit 7, the direction (set in replies).
namespace frame {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kSync1 = 0xAA;
inline constexpr std::uint8_t kSync2 = 0x55;
inline constexpr std::size_t kHeaderSize = 7;
inline constexpr std::size_t kOverhead = kHeaderSize + 2;
// The command codes, the replies, the NAK's reasons and the address's bits: the screen's own.
using namespace engine::codes;
// The widths a screen takes, in dot columns: 1 to this.
inline constexpr std::uint16_t kMaxWidth = engine::kMaxWidth;

struct Frame {
    std::uint8_t screen = 0; // 0-63
    bool reply = false;      // sent by the screen
    std::uint8_t sequence = 0;
    std::uint8_t command = 0;
    Bytes payload; // at most 255 bytes
};

// CRC-16/CCITT-FALSE (polynomial 0x1021, initial 0xFFFF, no reflection).
std::uint16_t Crc16(const std::uint8_t* data, std::size_t size);
// CRC-8 (polynomial 0x07, initial 0), the header check.
std::uint8_t Crc8(const std::uint8_t* data, std::size_t size);

// The frame's bytes on the wire. The payload must not exceed 255 bytes.
Bytes Encode(const Frame& frame);
// Bytes on the wire of a frame with `payloadSize` bytes of payload.
constexpr std::size_t WireSize(std::size_t payloadSize) {
    return kOverhead + payloadSize;
}

// The header of a frame whose payload failed its check: enough to answer with a NAK.
struct Damaged {
    std::uint8_t screen;
    bool reply;
    std::uint8_t sequence;
    std::uint8_t command;
};

// Streaming decoder: feed it bytes as they come; it skips anything that is not a frame and
// never yields a frame whose checks fail. After a failed check it looks for the next frame
// start inside the bytes it already holds, so a frame that follows damage is not lost.
class Decoder {
public:
    struct Event {
        std::optional<Frame> frame;     // a sound frame
        std::optional<Damaged> damaged; // a sound header whose payload failed
    };

    void Feed(const std::uint8_t* data, std::size_t size);
    void Feed(const Bytes& bytes) { Feed(bytes.data(), bytes.size()); }
    // The next decoded event, if any.
    std::optional<Event> Next();
    // The line has gone quiet: the frame still incomplete will not be finished. Gives it up,
    // reporting its header when that was sound, and keeps the bytes behind its sync word for
    // Next() to read again, as after a failed check: a sound frame that came behind a false
    // header is not lost. Call it after Next() has returned nothing; while Pending() stays
    // true another unfinished frame is held and the line is still quiet.
    std::optional<Damaged> Expire();
    // True while the decoder holds the start of an unfinished frame.
    bool Pending() const { return !m_buffer.empty(); }

private:
    // Drops bytes before the next possible frame start.
    void SkipToSync();

    Bytes m_buffer;
};

} // namespace frame
