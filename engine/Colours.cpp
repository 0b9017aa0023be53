/*
 * Picks the planes for a lit dot; only colour 3 looks at the row.
 */
#include "engine/Colours.h"

namespace engine {

void ColourPlanes(std::uint8_t colour, int row, bool& red, bool& green) {
    switch (colour) {
    case 1:
        red = false;
        green = true;
        return;
    case 2:
        red = true;
        green = false;
        return;
    case 3:
        // The ranges overlap: rows 0-4 are red, 5-10 both, 11-15 green.
        red = row <= 10;
        green = row > 4;
        return;
    default:
        red = true;
        green = true;
        return;
    }
}

} // namespace engine
