/*
 * Turns the frames for this screen's number into replies, and 32-bit ticks into a count shared by
 * the play-out, the clock and the repeat check. NextReply answers at most one frame a call, so
 * more may be waiting until it returns 0. A frame must pass the address, damage and repeat checks,
 * in that order, before the screen's rules see it.
 */
#include "engine/LineScreen.h"

#include "engine/Crc.h"

namespace engine {

std::size_t EncodeReply(std::uint8_t screen, std::uint8_t sequence, std::uint8_t command,
                        std::uint8_t nakReason, std::uint8_t* out) {
    // A reason of 0 means ACK. The whole frame is 7 + 1 + 2 = 10 bytes for an ACK and 11 for a
    // NAK, which is kMaxReply.
    const std::uint8_t length = nakReason ? 2 : 1;
    out[0] = 0xAA;
    out[1] = 0x55;
    out[2] = static_cast<std::uint8_t>(screen | kReplyBit);
    out[3] = sequence;
    out[4] = nakReason ? kNak : kAck;
    out[5] = length;
    out[6] = Crc8(out + 2, 4);
    out[7] = command;
    if (nakReason)
        out[8] = nakReason;
    const std::size_t end = 7 + length;
    // Runs from the address to the end of the payload, the header's CRC-8 included, so that one
    // must be written first.
    const std::uint16_t crc = Crc16(out + 2, end - 2);
    out[end] = static_cast<std::uint8_t>(crc >> 8);
    out[end + 1] = static_cast<std::uint8_t>(crc);
    return end + 2;
}

std::size_t LineScreen::NextReply(std::uint32_t nowMs, std::uint8_t* out) {
    for (;;) {
        const FrameReceiver::Event e = receiver_.Next(nowMs);
        if (e.kind == FrameReceiver::Kind::None)
            return 0;
        // Replies of other screens and frames for other numbers get no answer.
        if ((e.address & kReplyBit) != 0 || (e.address & kScreenBits) != number_)
            continue;
        if (e.kind == FrameReceiver::Kind::Damaged)
            return EncodeReply(number_, e.sequence, e.command, kNakDamaged, out);
        const Millis now = Widen(nowMs);
        if (screen_.Repeats(e.sequence, e.crc, now))
            return EncodeReply(number_, e.sequence, e.command, 0, out);
        const Outcome outcome = screen_.Apply(e.command, e.payload, e.length, now);
        // Only a taken frame is remembered: a refused one sent again is judged anew, not
        // acknowledged as a repeat.
        if (outcome.Taken()) {
            screen_.Took(e.sequence, e.crc, now);
            takenAt_ = nowMs;
        }
        if (outcome.change == Outcome::Change::Clock) {
            clock_ = outcome.clock;
            clockSetAt_ = now;
        }
        return EncodeReply(number_, e.sequence, e.command, outcome.reason, out);
    }
}

View LineScreen::Look(std::uint32_t nowMs) {
    const Parameters params = state_.Params();
    return playback_.Look(state_, params.count, params.width, Widen(nowMs));
}

ClockSetting LineScreen::ClockAt(std::uint32_t nowMs) {
    return ClockAfter(clock_, Widen(nowMs) - clockSetAt_);
}

Millis LineScreen::Widen(std::uint32_t nowMs) {
    // Told apart by how far apart they are: a tick read a little before the last one given is
    // not taken for a wrap.
    const auto ahead = static_cast<std::int32_t>(nowMs - lastTick_);
    // The signed difference carries across the wrap: from 0xFFFFFFF0 to 0x10 is +32, while a tick
    // 5 earlier gives -5.
    const Millis widened = widened_ + ahead;
    if (ahead > 0) {
        lastTick_ = nowMs;
        widened_ = widened;
    }
    return widened;
}

} // namespace engine
