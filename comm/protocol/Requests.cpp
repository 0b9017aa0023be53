/*
 * Builds the frames that control calls put on the wire and takes received ones apart again. A
 * program is encoded to one image, which is then cut into numbered parts, one frame each; 16-bit
 * values go low byte first in both directions. SerialControl fills in the screen and sequence of a
 * request just before sending it, while a reply carries those of the frame it answers. Program
 * parts are read by the engine's own reader, and compile-time checks tie the codes and sizes used
 * here to the engine's.
 */
#include "comm/protocol/Requests.h"

#include "comm/protocol/ProgramImage.h"
#include "data/ProgramRecord.h"
#include "engine/Screen.h"

#include <algorithm>

namespace requests {

// Program() does not check its part count at run time: this bound keeps it within kMaxParts, and
// so keeps both halves of the part byte within four bits.
static_assert(program_image::kMaxSize <= kMaxParts * kPartSize, "every program fits its parts");
// The screen's engine reads the same frames.
constexpr bool Same(std::uint8_t a, std::uint8_t b) {
    return a == b;
}
static_assert(Same(frame::kSendScreenNumber, engine::kSendScreenNumber) &&
              Same(frame::kResetScreen, engine::kResetScreen) &&
              Same(frame::kSendScreenValue, engine::kSendScreenValue) &&
              Same(frame::kSetProgramCount, engine::kSetProgramCount) &&
              Same(frame::kSetScreenWidth, engine::kSetScreenWidth) &&
              Same(frame::kLivePlay, engine::kLivePlay) &&
              Same(frame::kInsertPlay, engine::kInsertPlay) &&
              Same(frame::kSendProgram, engine::kSendProgram) &&
              Same(frame::kNakDamaged, engine::kNakDamaged) &&
              Same(frame::kNakUnknownCommand, engine::kNakUnknownCommand) &&
              Same(frame::kNakBadArguments, engine::kNakBadArguments));

frame::Frame Parameter(std::uint8_t command, std::uint8_t screen) {
    return frame::Frame{screen, false, 0, command, {}};
}

// An argument of 300 (0x012C) goes out as 0x2C, 0x01, and ReadArgument joins the two again.
frame::Frame Parameter(std::uint8_t command, std::uint8_t screen, std::uint16_t argument) {
    return frame::Frame{
        screen,
        false,
        0,
        command,
        {static_cast<std::uint8_t>(argument & 0xFF), static_cast<std::uint8_t>(argument >> 8)}};
}

std::vector<frame::Frame> Program(std::uint8_t command, std::uint8_t screen,
                                  std::optional<std::uint16_t> number,
                                  const ProgramRecord& record) {
    const frame::Bytes image = program_image::Encode(record);
    // Rounds up: one byte over kPartSize makes two parts, while an exact multiple adds no empty
    // one.
    const std::size_t parts = (image.size() + kPartSize - 1) / kPartSize;
    std::vector<frame::Frame> frames;
    for (std::size_t k = 0; k < parts; ++k) {
        frame::Frame f{screen, false, 0, command, {}};
        // Repeated in each part, ahead of the part byte, so that a part names its program without
        // the others.
        if (number) {
            f.payload.push_back(static_cast<std::uint8_t>(*number & 0xFF));
            f.payload.push_back(static_cast<std::uint8_t>(*number >> 8));
        }
        // The high four bits hold the last index, the low four this one: the second of three parts
        // is 0x21.
        f.payload.push_back(static_cast<std::uint8_t>(((parts - 1) << 4) | k));
        const std::size_t from = k * kPartSize;
        const std::size_t to = std::min(image.size(), from + kPartSize);
        f.payload.insert(f.payload.end(), image.begin() + static_cast<std::ptrdiff_t>(from),
                         image.begin() + static_cast<std::ptrdiff_t>(to));
        frames.push_back(std::move(f));
    }
    return frames;
}

frame::Frame Clock(std::uint8_t screen, const ScreenClock& c) {
    return frame::Frame{screen,
                        false,
                        0,
                        frame::kSetClock,
                        {static_cast<std::uint8_t>(c.year & 0xFF),
                         static_cast<std::uint8_t>(c.year >> 8), c.month, c.day, c.hour, c.minute,
                         c.second, c.dayOfWeek}};
}

std::optional<ScreenClock> ReadClock(const frame::Frame& f) {
    const frame::Bytes& p = f.payload;
    if (f.command != frame::kSetClock || p.size() != 8)
        return std::nullopt;
    return ScreenClock{
        static_cast<std::uint16_t>(p[0] | (p[1] << 8)), p[2], p[3], p[4], p[5], p[6], p[7]};
}

bool CarriesProgram(std::uint8_t command) {
    return engine::CarriesProgram(command);
}

std::optional<ProgramPart> ReadProgramPart(const frame::Frame& f) {
    engine::ProgramPart read;
    if (!engine::ReadProgramPart(f.command, f.payload.data(), f.payload.size(), read))
        return std::nullopt;
    ProgramPart part;
    if (read.hasNumber)
        part.number = read.number;
    part.index = read.index;
    part.last = read.last;
    // Copied out, so the part does not depend on the frame's payload afterwards.
    part.bytes.assign(read.bytes, read.bytes + read.size);
    return part;
}

std::optional<std::uint16_t> ReadArgument(const frame::Frame& f) {
    if (f.payload.size() != 2)
        return std::nullopt;
    return static_cast<std::uint16_t>(f.payload[0] | (f.payload[1] << 8));
}

// SerialControl takes a reply as its own only if the screen, sequence and first payload byte match
// the frame it sent, so all three are echoed.
frame::Frame Ack(const frame::Frame& to) {
    return frame::Frame{to.screen, true, to.sequence, frame::kAck, {to.command}};
}

// The reason must come second: SerialControl reads it from there, and takes a NAK without one as
// kNakDamaged, which leads to a resend.
frame::Frame Nak(std::uint8_t screen, std::uint8_t sequence, std::uint8_t command,
                 std::uint8_t reason) {
    return frame::Frame{screen, true, sequence, frame::kNak, {command, reason}};
}

} // namespace requests
