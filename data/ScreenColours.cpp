/*
 * Gives a dot's RGB values, and names the planes that ColourPlanes lights as one Dot.
 */
#include "data/ScreenColours.h"

#include "engine/Colours.h"

DotRgb RgbOf(Dot dot) {
    switch (dot) {
    case Dot::Red:
        return {255, 48, 32};
    case Dot::Green:
        return {40, 230, 70};
    case Dot::Yellow:
        return {255, 204, 24};
    case Dot::Off:
        break;
    }
    return {44, 40, 38};
}

Dot ColourDot(std::uint8_t colour, int row) {
    bool red = false, green = false;
    engine::ColourPlanes(colour, row, red, green);
    // ColourPlanes lights at least one plane, so not red means green.
    return red && green ? Dot::Yellow : red ? Dot::Red : Dot::Green;
}
