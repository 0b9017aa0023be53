#pragma once

#include "engine/FrameReceiver.h"
#include "engine/Playback.h"
#include "engine/Screen.h"

#include <cstddef>
#include <cstdint>

// A screen on its line, as the firmware runs it: the receiver's frames for its number
// answered with ACK or NAK and their reason by the screen's rules, damaged frames with a NAK
// "damaged", repeats acknowledged again without being applied again; its play-out.
namespace engine {

class LineScreen {
public:
    static constexpr std::size_t kMaxReply = 11;

    LineScreen(std::uint8_t number, IScreenState& state)
        : number_(number), state_(state), screen_(state, playback_) {
        playback_.Reset(0);
    }

    // Bytes read from the line at `nowMs`.
    void Push(std::uint8_t byte, std::uint32_t nowMs) { receiver_.Push(byte, nowMs); }
    // The next reply to send, written to `out` (kMaxReply bytes); 0 when there is none now.
    std::size_t NextReply(std::uint32_t nowMs, std::uint8_t* out);
    // What the bar shows at `nowMs`.
    View Look(std::uint32_t nowMs);

private:
    std::uint8_t number_;
    IScreenState& state_;
    FrameReceiver receiver_;
    Playback playback_;
    Screen screen_;
};

// Writes the reply frame (ACK with the command, or NAK with command and reason) to `out`;
// returns its size.
std::size_t EncodeReply(std::uint8_t screen, std::uint8_t sequence, std::uint8_t command,
                        std::uint8_t nakReason, std::uint8_t* out);

} // namespace engine
