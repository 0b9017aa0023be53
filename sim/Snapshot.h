#pragma once

#include "sim/screen/BarRenderer.h"
#include "sim/screen/ScreenLine.h"

#include <QString>

#include <vector>

// What a display shows at one moment: the bar's dots and a line about the screen.
struct Snapshot {
    DotImage bar;
    QString status;
};

// Moves the play-out of each screen of the line on to now and renders it, one snapshot a
// screen in the line's order.
std::vector<Snapshot> TakeSnapshots(ScreenLine& line, const DotFont& font, int baud);
