#include "data/ScreenColours.h"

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
    switch (colour) {
    case 1:
        return Dot::Green;
    case 2:
        return Dot::Red;
    case 3:
        return row <= 4 ? Dot::Red : row <= 10 ? Dot::Yellow : Dot::Green;
    default:
        return Dot::Yellow;
    }
}
