#pragma once

#include "engine/FrameReceiver.h"
#include "engine/Playback.h"
#include "engine/Screen.h"

#include <cstddef>
#include <cstdint>

// A screen on its line, as the firmware runs it: the receiver's frames for its number
// answered with ACK or NAK and their reason by the screen's rules, damaged frames with a NAK
// "damaged", repeats acknowledged again without being applied again; its play-out and its
// clock, both kept from the ticks it is given (milliseconds of a 32-bit counter, which may
// wrap: the screen runs on across it).
namespace engine {

class LineScreen {
public:
    static constexpr std::size_t kMaxReply = 11;

    LineScreen(std::uint8_t number, IScreenState& state)
        : number_(number), state_(state), screen_(state, playback_) {
        playback_.Reset(0);
    }

    // The screen number it answers to (0-kMaxScreen).
    std::uint8_t Number() const { return number_; }
    void SetNumber(std::uint8_t number) { number_ = number; }

    // Bytes read from the line at `nowMs`.
    void Push(std::uint8_t byte, std::uint32_t nowMs) { receiver_.Push(byte, nowMs); }
    // The next reply to send, written to `out` (kMaxReply bytes); 0 when there is none now.
    std::size_t NextReply(std::uint32_t nowMs, std::uint8_t* out);
    // What the bar shows at `nowMs`.
    View Look(std::uint32_t nowMs);
    // The date and time at `nowMs`: as SetClock last set them, run on by the ticks since; from
    // 2000-01-01 00:00:00 at tick 0 until a clock is set.
    ClockSetting ClockAt(std::uint32_t nowMs);
    // The tick at which the last frame was taken (applied, or a part kept); 0 before any.
    std::uint32_t TakenAt() const { return takenAt_; }

private:
    // The tick as a count that does not wrap, for ticks within 24 days of the latest.
    Millis Widen(std::uint32_t nowMs);

    std::uint8_t number_;
    IScreenState& state_;
    FrameReceiver receiver_;
    Playback playback_;
    Screen screen_;
    std::uint32_t lastTick_ = 0;
    Millis widened_ = 0; // lastTick_ widened
    ClockSetting clock_;
    Millis clockSetAt_ = 0;
    std::uint32_t takenAt_ = 0;
};

// Writes the reply frame (ACK with the command, or NAK with command and reason) to `out`;
// returns its size.
std::size_t EncodeReply(std::uint8_t screen, std::uint8_t sequence, std::uint8_t command,
                        std::uint8_t nakReason, std::uint8_t* out);

} // namespace engine
