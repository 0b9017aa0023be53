#pragma once

#include <cstdint>

namespace engine {

// The planes a lit dot of a colour byte lights in `row` (0-15): 1 green, 2 red, 3 混色 (red
// above, yellow in the middle, green below), any other byte yellow (docs/protocol.md, "Dots").
void ColourPlanes(std::uint8_t colour, int row, bool& red, bool& green);

} // namespace engine
