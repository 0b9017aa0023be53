#pragma once

// Dialog units to pixels, the way Windows converts them with the dialog font:
// one horizontal unit is a quarter of the average character width, one vertical unit an
// eighth of the character height. MulDiv rounds to the nearest pixel.
struct DialogUnits {
    int baseX; // average character width in pixels
    int baseY; // character height in pixels

    static constexpr int MulDiv(int value, int num, int den) {
        long long p = static_cast<long long>(value) * num;
        return static_cast<int>(p >= 0 ? (p + den / 2) / den : (p - den / 2) / den);
    }
    constexpr int X(int units) const { return MulDiv(units, baseX, 4); }
    constexpr int Y(int units) const { return MulDiv(units, baseY, 8); }

    // Windows takes the average width over the 52 letters, rounded.
    static constexpr int AverageWidth(int widthOf52Letters) {
        return (widthOf52Letters / 26 + 1) / 2;
    }
};
