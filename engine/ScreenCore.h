#pragma once

#include "engine/FrameReceiver.h"

#include <cstddef>
#include <cstdint>

// The part of the screen's answers the firmware has so far: the receiver's frames for its
// number answered with ACK or NAK and their reason, the parameters kept, repeats acknowledged
// again without being applied again. The programs' frames (live, insert, send program) are
// refused as unknown until the play-out joins this engine.
namespace engine {

struct ScreenParameters {
    std::uint16_t value = 0;
    std::uint16_t count = 0;
    std::uint16_t width = 160;
    std::uint32_t resets = 0;
};

class ScreenCore {
public:
    static constexpr std::size_t kMaxReply = 11;
    static constexpr std::uint32_t kRepeatMs = 10000;

    explicit ScreenCore(std::uint8_t number) : number_(number) {}

    // Bytes read from the line at `nowMs`.
    void Push(std::uint8_t byte, std::uint32_t nowMs) { receiver_.Push(byte, nowMs); }
    // The next reply to send, written to `out` (kMaxReply bytes); 0 when there is none now.
    std::size_t NextReply(std::uint32_t nowMs, std::uint8_t* out);

    const ScreenParameters& Parameters() const { return params_; }
    // The parameters kept through a power loss, put back at start.
    void Restore(const ScreenParameters& params) { params_ = params; }

private:
    // The reason a frame is refused, or 0 when it is taken.
    std::uint8_t Apply(const FrameReceiver::Event& frame);

    std::uint8_t number_;
    FrameReceiver receiver_;
    ScreenParameters params_;
    struct Last {
        bool valid = false;
        std::uint8_t sequence = 0;
        std::uint16_t crc = 0;
        std::uint32_t ms = 0;
    } last_;
};

// Writes the reply frame (ACK with the command, or NAK with command and reason) to `out`;
// returns its size.
std::size_t EncodeReply(std::uint8_t screen, std::uint8_t sequence, std::uint8_t command,
                        std::uint8_t nakReason, std::uint8_t* out);

} // namespace engine
