/*
 * Answers the frames its receiver yields for one screen number. Bytes go in through Push;
 * NextReply then draws events until one needs an answer, applies it to params_ unless it is
 * damaged or repeats the frame in last_, and encodes the reply. A call gives at most one reply, so
 * the caller repeats it until it returns 0.
 */
#include "engine/ScreenCore.h"

#include "engine/Crc.h"

namespace engine {

namespace {

constexpr std::uint8_t kAck = 0x06;
constexpr std::uint8_t kNak = 0x15;
constexpr std::uint8_t kDamaged = 1;
constexpr std::uint8_t kUnknownCommand = 2;
constexpr std::uint8_t kBadArguments = 3;

std::uint16_t Word(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

} // namespace

std::size_t EncodeReply(std::uint8_t screen, std::uint8_t sequence, std::uint8_t command,
                        std::uint8_t nakReason, std::uint8_t* out) {
    const std::uint8_t length = nakReason ? 2 : 1;
    out[0] = 0xAA;
    out[1] = 0x55;
    out[2] = static_cast<std::uint8_t>(screen | 0x80);
    out[3] = sequence;
    out[4] = nakReason ? kNak : kAck;
    out[5] = length;
    // Covers address, sequence, type and length; the Crc16 below covers these, this byte and the
    // payload, but not the two leading bytes.
    out[6] = Crc8(out + 2, 4);
    out[7] = command;
    if (nakReason)
        out[8] = nakReason;
    // An ACK ends at 8 and is 10 bytes long with its CRC, a NAK 11, which is kMaxReply.
    const std::size_t end = 7 + length;
    const std::uint16_t crc = Crc16(out + 2, end - 2);
    out[end] = static_cast<std::uint8_t>(crc >> 8);
    out[end + 1] = static_cast<std::uint8_t>(crc);
    return end + 2;
}

std::uint8_t ScreenCore::Apply(const FrameReceiver::Event& f) {
    const bool word = f.length == 2;
    switch (f.command) {
    case 3:
    case 4:
        if (f.length != 0)
            return kBadArguments;
        if (f.command == 4)
            ++params_.resets;
        return 0;
    case 5:
        if (!word)
            return kBadArguments;
        params_.value = Word(f.payload);
        return 0;
    case 6:
        if (!word || Word(f.payload) > 222)
            return kBadArguments;
        params_.count = Word(f.payload);
        return 0;
    case 7:
        if (!word || Word(f.payload) == 0 || Word(f.payload) > 1024)
            return kBadArguments;
        params_.width = Word(f.payload);
        return 0;
    default:
        return kUnknownCommand;
    }
}

std::size_t ScreenCore::NextReply(std::uint32_t nowMs, std::uint8_t* out) {
    for (;;) {
        const FrameReceiver::Event e = receiver_.Next(nowMs);
        if (e.kind == FrameReceiver::Kind::None)
            return 0;
        // Replies of other screens and frames for other numbers get no answer.
        if ((e.address & 0x80) != 0 || (e.address & 0x3F) != number_)
            continue;
        if (e.kind == FrameReceiver::Kind::Damaged)
            return EncodeReply(number_, e.sequence, e.command, kDamaged, out);
        // Unsigned subtraction holds when the counter wraps: from 4294967290 to 4 is 10 ms.
        const bool repeat = last_.valid && last_.sequence == e.sequence && last_.crc == e.crc &&
                            nowMs - last_.ms < kRepeatMs;
        // last_ keeps its time, so repeats do not stretch the window.
        if (repeat)
            return EncodeReply(number_, e.sequence, e.command, 0, out);
        const std::uint8_t reason = Apply(e);
        // A refused frame is not remembered, so a copy of it is judged anew.
        if (reason == 0)
            last_ = Last{true, e.sequence, e.crc, nowMs};
        return EncodeReply(number_, e.sequence, e.command, reason, out);
    }
}

} // namespace engine
