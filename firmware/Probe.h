#pragma once

#include "engine/FrameBuffer.h"

#include <cstdint>

// The service line on USART2 (PA2 TX, PA3 RX, 115200 8N1), which answers only what it is asked:
// - 'F': the frame buffer as it is then: 'F', the width (16 bits, low first), the tick it was
//   drawn at and the tick of the last frame the screen took (32 bits each, low first), then
//   the red plane's 16 rows and the green plane's, each row (width + 7) / 8 bytes, the
//   leftmost dot in the highest bit. A test compares it with the simulator's picture of the
//   same ticks.
// - 'N' and a number: the screen answers to that number from then on (0-63; another is
//   refused), kept through power loss; answered with 'N' and the number it answers to.
// A board without the line wired plays on.
namespace probe {

struct Request {
    enum class Kind : std::uint8_t { None, Frame, Number };
    Kind kind = Kind::None;
    std::uint8_t number = 0;
};

void Start();
// The request waiting on the line, if there is one.
Request Next();
void SendFrame(const engine::FrameBuffer& frame, std::uint32_t drawnAt, std::uint32_t takenAt);
void SendNumber(std::uint8_t number);

} // namespace probe
