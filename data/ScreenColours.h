#pragma once

#include <cstdint>

// The colours a cell's colour byte lights on the screen (docs/protocol.md, "Dots"), for every
// picture of a program: the simulated screen, its previews and the editor's colour band.
enum class Dot : std::uint8_t { Off, Red, Green, Yellow };

// How a display shows a dot: lit in the screen's colours, dark ones dim.
struct DotRgb {
    int r, g, b;
};
DotRgb RgbOf(Dot dot);

// The colour of a lit dot in `row` (0-15) for a colour byte: 混色 is red above, yellow in the
// middle and green below; a byte above 3 lights yellow.
Dot ColourDot(std::uint8_t colour, int row);
