/*
 * Puts out one row as a series of pin words: two steps a column while the old row stays lit, then
 * five that change over to the new one.
 */
#include "engine/PanelStream.h"

namespace engine {

void ScanRow(const FrameBuffer& frame, int row, int shownRow, const PanelConfig& config,
             IPanelPins& pins) {
    const auto select = [](int r) { return static_cast<std::uint16_t>((r & 0xF) << kPinRowShift); };
    const std::uint16_t shown = select(shownRow);
    for (int x = frame.Width() - 1; x >= 0; --x) {
        std::uint16_t data = 0;
        // With dataActiveLow a lit dot leaves its line low and a dark one raises it.
        if (frame.Red(x, row) != config.dataActiveLow)
            data |= kPinRed;
        if (frame.Green(x, row) != config.dataActiveLow)
            data |= kPinGreen;
        // The data settles while the clock is low and is taken on its rise.
        pins.Write(static_cast<std::uint16_t>(shown | data));
        pins.Write(static_cast<std::uint16_t>(shown | data | kPinClock));
    }
    // Dark before the row select changes and until the latch is low again, or one row's dots would
    // show on the other.
    pins.Write(static_cast<std::uint16_t>(shown | kPinDark));
    pins.Write(static_cast<std::uint16_t>(select(row) | kPinDark));
    pins.Write(static_cast<std::uint16_t>(select(row) | kPinDark | kPinLatch));
    pins.Write(static_cast<std::uint16_t>(select(row) | kPinDark));
    pins.Write(select(row));
}

} // namespace engine
