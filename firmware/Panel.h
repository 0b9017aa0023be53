#pragma once

#include "engine/FrameBuffer.h"

// The panel on port B: one row scanned a millisecond from the tick, 16 rows a frame.
namespace panel {

engine::FrameBuffer& Frame();
void ScanNextRow();

} // namespace panel
