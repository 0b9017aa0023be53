#pragma once

#include "data/ProgramRecord.h"

#include <QImage>

class DotFont;

// A program as the screen plays it when it is inserted, from its entry on: the bar every
// kIntervalMs, the frames one below the other in one picture, until the screen is done with
// it or kMaxFrames are drawn (fewer for a bar so wide that they would take too much memory).
// A null strip when the program shows nothing.
struct EntryFrames {
    static constexpr int kIntervalMs = 50;
    static constexpr int kMaxFrames = 300; // fifteen seconds

    QImage strip;
    int frames = 0;
    int frameHeight = 0; // pixels
};

EntryFrames DrawEntry(const DotFont& font, const ProgramRecord& program, int width, int pitch);
