#pragma once

#include "sim/BarRenderer.h"
#include "sim/ScreenLine.h"

#include <QString>

// What a display shows at one moment: the bar's dots and a line about the screen.
struct Snapshot {
    DotImage bar;
    QString status;
};

// Moves the play-out on to now and renders it.
Snapshot TakeSnapshot(ScreenLine& line, const DotFont& font, int baud);
