/*
 * Plays one program through a Playback of its own on a made-up time scale that starts at 0, so the
 * frames do not depend on when they are drawn, apart from the clock reading. The bars are
 * collected first, because the strip's height follows from how many there are, and are then
 * stamped one below the other.
 */
#include "sim/picture/EntryPicture.h"

#include "sim/picture/DotPicture.h"
#include "sim/screen/Playback.h"

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

// The strip's pixels at the most (4 bytes each): a wide bar at a large pitch gets fewer frames.
constexpr qint64 kMaxPixels = 16 * 1024 * 1024;

} // namespace

EntryFrames DrawEntry(const DotFont& font, const ProgramRecord& program, int width, int pitch) {
    ScreenState state; // a screen that holds no list: the program alone, then dark
    state.width = static_cast<std::uint16_t>(width);
    Playback playback;
    playback.Insert(program, width, 0);
    const std::time_t now = std::time(nullptr);
    std::tm clock{};
    localtime_r(&now, &clock);
    const qint64 framePixels = qint64{width} * pitch * DotImage::kRows * pitch;
    // A frame of 100,000 pixels gets 167 frames instead of 300, and one above the limit gets none.
    // Width and pitch must be above 0, as the frame size is the divisor.
    const qint64 most = std::min<qint64>(EntryFrames::kMaxFrames, kMaxPixels / framePixels);
    std::vector<DotImage> bars;
    for (int i = 0; i < most; ++i) {
        const BarView view = playback.View(state, Playback::Millis{i} * EntryFrames::kIntervalMs);
        if (view.kind == BarView::Kind::Blank)
            break;
        bars.push_back(RenderBar(font, view, width, clock));
    }
    EntryFrames entry;
    entry.frames = static_cast<int>(bars.size());
    entry.frameHeight = DotImage::kRows * pitch;
    if (bars.empty())
        return entry;
    entry.strip = QImage(width * pitch, entry.frameHeight * entry.frames, QImage::Format_RGB32);
    entry.strip.fill(Qt::black);
    const DotStamps stamps(pitch);
    for (int i = 0; i < entry.frames; ++i)
        stamps.StampAll(entry.strip, bars[static_cast<std::size_t>(i)],
                        QPoint(0, i * entry.frameHeight));
    return entry;
}
