#pragma once

#include "engine/FrameBuffer.h"

// The test hook on USART2 (PA2 TX, PA3 RX, 115200 8N1): a test asks with the byte 'F' and
// hears the frame buffer as it is then: 'F', the width (16 bits, low first), then the red
// plane's 16 rows and the green plane's, each row (width + 7) / 8 bytes, the leftmost dot in
// the highest bit. Nothing else is ever sent on it, so a board without the hook wired plays on.
namespace probe {

void Start();
// Answers a request waiting on the hook's line, if there is one.
void Serve(const engine::FrameBuffer& frame);

} // namespace probe
