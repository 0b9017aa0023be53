/*
 * Judges a frame's payload by its command, then changes the kept state, tells the play-out, and
 * reports the result in an Outcome. Parameter commands finish in one call; a program's parts
 * gather in image_ over several calls, with assembly_ remembering what must come next, and are
 * decoded after the last. The caller asks Repeats before Apply and calls Took once a frame is
 * taken, since Apply itself neither reads nor writes last_.
 */
#include "engine/Screen.h"

#include <cstring>

namespace engine {

bool ReadProgramPart(std::uint8_t command, const std::uint8_t* payload, std::size_t size,
                     ProgramPart& part) {
    if (!CarriesProgram(command))
        return false;
    // SendProgram puts two number bytes, low byte first, ahead of the part byte; the others start
    // with the part byte.
    const std::size_t head = command == kSendProgram ? 3 : 1;
    if (size < head)
        return false;
    part = ProgramPart{};
    if (command == kSendProgram) {
        part.hasNumber = true;
        part.number = static_cast<std::uint16_t>(payload[0] | (payload[1] << 8));
    }
    const std::uint8_t partByte = payload[head - 1];
    // The low half is this part's index, the high half the last index: 0x21 is the second of three
    // parts.
    part.index = partByte & 0x0F;
    part.last = partByte >> 4;
    if (part.index > part.last || part.last >= kMaxParts || size - head > kPartSize)
        return false;
    part.bytes = payload + head;
    part.size = size - head;
    return true;
}

bool Screen::Repeats(std::uint8_t sequence, std::uint16_t crc, Millis now) const {
    // A copy 9999 ms after the taken frame is a repeat, one at 10000 a new frame.
    return last_.valid && last_.sequence == sequence && last_.crc == crc &&
           now - last_.time < kRepeatWindow;
}

void Screen::Took(std::uint8_t sequence, std::uint16_t crc, Millis now) {
    last_ = Last{true, sequence, crc, now};
}

Outcome Screen::Apply(std::uint8_t command, const std::uint8_t* payload, std::size_t size,
                      Millis now) {
    Outcome out;
    auto refuse = [&](std::uint8_t reason) {
        out.kind = Outcome::Kind::Refused;
        out.reason = reason;
        return out;
    };
    auto take = [&](Outcome::Change change) {
        out.kind = Outcome::Kind::Applied;
        out.change = change;
        return out;
    };
    // Parts of a program follow one another: any other frame ends an assembly under way.
    if (!CarriesProgram(command))
        assembly_.active = false;
    const bool word = size == 2;
    if (word)
        out.argument = payload[0] | (payload[1] << 8);
    // Without a two-byte payload this is 65535, from -1, so a case must test word before using it.
    const auto arg = static_cast<std::uint16_t>(out.argument);
    Parameters params = state_.Params();
    switch (command) {
    case kSendScreenNumber:
    case kResetScreen:
        out.argument = -1;
        if (size != 0)
            return refuse(kNakBadArguments);
        // Told only after the checks, so a refused frame leaves the play-out alone.
        playback_.Command(now);
        if (command == kResetScreen) {
            playback_.Reset(now);
            return take(Outcome::Change::Reset);
        }
        return take(Outcome::Change::None);
    case kSendScreenValue:
        if (!word)
            return refuse(kNakBadArguments);
        playback_.Command(now);
        params.value = arg;
        state_.SetParams(params);
        return take(Outcome::Change::Value);
    case kSetProgramCount:
        if (!word || arg > kListSize)
            return refuse(kNakBadArguments);
        playback_.Command(now);
        params.count = arg;
        state_.SetParams(params);
        return take(Outcome::Change::Count);
    case kSetScreenWidth:
        if (!word || arg == 0 || arg > kMaxWidth)
            return refuse(kNakBadArguments);
        playback_.Command(now);
        params.width = arg;
        state_.SetParams(params);
        return take(Outcome::Change::Width);
    case kSetClock:
        out.argument = -1;
        if (!ReadClock(payload, size, out.clock))
            return refuse(kNakBadArguments);
        // Set before the possibility check, so that a refusal still carries the clock that was
        // read.
        out.hasClock = true;
        if (!IsPossible(out.clock))
            return refuse(kNakBadArguments);
        // Keeping the time is the front's (a tick or a calendar chip); the screen takes it as
        // any command, which ends a live program.
        playback_.Command(now);
        return take(Outcome::Change::Clock);
    case kSendProgram:
    case kLivePlay:
    case kInsertPlay:
        return ApplyProgramPart(command, payload, size, now);
    default:
        out.argument = -1;
        return refuse(kNakUnknownCommand);
    }
}

Outcome Screen::ApplyProgramPart(std::uint8_t command, const std::uint8_t* payload,
                                 std::size_t size, Millis now) {
    Outcome out;
    auto refuse = [&]() {
        // After a refusal the sender must begin again at part 0.
        assembly_.active = false;
        out.kind = Outcome::Kind::Refused;
        out.reason = kNakBadArguments;
        return out;
    };
    ProgramPart part;
    if (!ReadProgramPart(command, payload, size, part))
        return refuse();
    out.hasPart = true;
    out.part = part;
    out.part.bytes = nullptr;
    if (part.hasNumber && !IsProgramNumber(part.number))
        return refuse();
    // Part 0 starts afresh, even over an unfinished assembly; a later part must match its command,
    // number and last index and come in order, so a lost or doubled part refuses the program.
    if (part.index == 0)
        assembly_ = Assembly{true, command, part.hasNumber, part.number, part.last, 0, 0};
    else if (!assembly_.active || assembly_.command != command ||
             assembly_.hasNumber != part.hasNumber || assembly_.number != part.number ||
             assembly_.last != part.last || assembly_.next != part.index)
        return refuse();
    // Cannot overrun image_: indexes run in order up to 8 at most, and nine parts of 128 bytes are
    // its 1152. Short parts close up, as the offset is the size so far.
    std::memcpy(image_ + assembly_.size, part.bytes, part.size);
    assembly_.size += part.size;
    ++assembly_.next;
    if (part.index < part.last) {
        out.kind = Outcome::Kind::Part;
        return out;
    }

    assembly_.active = false;
    if (!DecodeImage(image_, assembly_.size, program_))
        return refuse();
    out.kind = Outcome::Kind::Applied;
    out.length = program_.TextLength();
    const int width = state_.Params().width;
    if (command == kSendProgram) {
        // Kept first: a program with no room is refused before the play-out hears of it.
        if (!state_.Put(part.number, program_, image_, assembly_.size))
            return refuse();
        playback_.Command(now);
        out.change = Outcome::Change::Program;
    } else if (command == kLivePlay) {
        // No Command here: a command ends a live program, and this frame brings one.
        playback_.Live(program_, width, now);
        out.change = Outcome::Change::Live;
    } else {
        playback_.Command(now);
        playback_.Insert(program_, width, now);
        out.change = Outcome::Change::Insert;
    }
    return out;
}

} // namespace engine
