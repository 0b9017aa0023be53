#pragma once

#include "data/ScreenColours.h"
#include "sim/screen/DotFont.h"
#include "sim/screen/Playback.h"

#include <QDateTime>

#include <cstdint>
#include <ctime>
#include <vector>

// The bar's dots: what a window or a terminal draws. Plain data, no display needed.
struct DotImage {
    static constexpr int kRows = 16;
    int width = 0;
    std::vector<Dot> dots; // row by row

    explicit DotImage(int w = 0) : width(w), dots(static_cast<std::size_t>(w) * kRows, Dot::Off) {}
    Dot At(int x, int y) const { return dots[static_cast<std::size_t>(y) * width + x]; }
    void Set(int x, int y, Dot d) { dots[static_cast<std::size_t>(y) * width + x] = d; }
};

// A GBK text laid out from column 0: 8 columns a byte, each byte's colour on its columns.
DotImage RenderText(const DotFont& font, const std::uint8_t* chars, const std::uint8_t* colours,
                    std::size_t size);

// A screen's clock (ScreenEngine::ClockAt) read as the renderer takes it.
std::tm ClockReading(const QDateTime& clock);

// The bar `width` dots wide as `view` shows it; `now` is the clock for the date and time.
DotImage RenderBar(const DotFont& font, const BarView& view, int width, const std::tm& now);

// The bar `width` dots wide holding the first page of `record`'s text, from the left edge:
// as the paged entry modes hold it, and as "左移" holds a text no wider than the bar.
DotImage RenderFirstPage(const DotFont& font, const ProgramRecord& record, int width);
