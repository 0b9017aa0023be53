#pragma once

#include <cstdint>

// The protocol's codes and address bits as the screen reads them (docs/protocol.md): defined
// here once, for the screen and the host's frames (comm/protocol, which names them frame::)
// and the control's dispatch identifiers alike.
namespace engine {
inline namespace codes {

// The commands, numbered as the control's dispatch identifiers, and the two replies.
enum Command : std::uint8_t {
    kSendScreenNumber = 3,
    kResetScreen = 4,
    kSendScreenValue = 5,
    kSetProgramCount = 6,
    kSetScreenWidth = 7,
    kLivePlay = 9,
    kInsertPlay = 11,
    kSendProgram = 13,
    kSetClock = 16, // ours, past the control's own: the screen's clock
    kAck = 0x06,
    kNak = 0x15,
};

// Why the screen gave a negative acknowledgement.
enum NakReason : std::uint8_t {
    kNakDamaged = 1,        // sound header, damaged or cut-off payload: send it again
    kNakUnknownCommand = 2, // refused: resending will not help
    kNakBadArguments = 3,   // refused: resending will not help
};

// The address: the screen number in bits 0-5, the direction in bit 7 (set in replies).
inline constexpr std::uint8_t kMaxScreen = 63;
inline constexpr std::uint8_t kScreenBits = 0x3F;
inline constexpr std::uint8_t kReplyBit = 0x80;

} // namespace codes
} // namespace engine
