#pragma once

#include "comm/control/ScreenClock.h"
#include "comm/protocol/Frame.h"
#include "engine/Screen.h"

#include <optional>

struct ProgramRecord;

// The frames each control method sends (docs/protocol.md, "Commands"). Sequence numbers
// are left at 0: the sender numbers each frame as it goes out.
namespace requests {

// A compact program travels in parts of at most this many bytes, so that one damaged byte
// costs one short frame, not the whole program; the largest program takes all nine parts.
inline constexpr std::size_t kPartSize = engine::kPartSize;
inline constexpr std::size_t kMaxParts = engine::kMaxParts;

// A frame with no argument (SendScreenNumber, ResetScreen) or one 16-bit argument.
frame::Frame Parameter(std::uint8_t command, std::uint8_t screen);
frame::Frame Parameter(std::uint8_t command, std::uint8_t screen, std::uint16_t argument);

// The frames of SendProgram (with its program number), LivePlay or InsertPlay.
std::vector<frame::Frame> Program(std::uint8_t command, std::uint8_t screen,
                                  std::optional<std::uint16_t> number, const ProgramRecord& record);

// One part of a program as the screen reads it; nothing when the frame is not a part the
// screen can take (too short, a part byte out of bounds, more than kPartSize bytes).
struct ProgramPart {
    std::optional<std::uint16_t> number; // SendProgram only
    std::uint8_t index = 0;
    std::uint8_t last = 0;
    frame::Bytes bytes;
};
std::optional<ProgramPart> ReadProgramPart(const frame::Frame& frame);

// The 16-bit argument of a parameter frame, if it carries exactly one.
std::optional<std::uint16_t> ReadArgument(const frame::Frame& frame);

// The SetClock frame: year (16 bits), month, day, hour, minute, second, day of the week.
frame::Frame Clock(std::uint8_t screen, const ScreenClock& clock);
// The clock a SetClock frame carries, possible or not; nothing when the payload is not
// exactly a clock's 8 bytes.
std::optional<ScreenClock> ReadClock(const frame::Frame& frame);

bool CarriesProgram(std::uint8_t command);

// The screen's replies.
frame::Frame Ack(const frame::Frame& to);
frame::Frame Nak(std::uint8_t screen, std::uint8_t sequence, std::uint8_t command,
                 std::uint8_t reason);

} // namespace requests
