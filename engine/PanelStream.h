#pragma once

#include "engine/FrameBuffer.h"

#include <cstdint>

// The signals of HUB08/HUB12 two-colour modules at 1/16 scan, as one word of pin levels a
// step. The modules chain 16-bit shift registers: a bit is taken on CLK's rising edge, the
// first bit shifted ends at the far (right) end of the chain, LAT (STB) copies the registers
// to the outputs while high, OE low lights the row that A-D select. Each step is held at
// least kStepNs, which covers the drivers' shortest clock, set-up and latch times.
namespace engine {

enum PanelPin : std::uint16_t {
    kPinRed = 1 << 0,
    kPinGreen = 1 << 1,
    kPinClock = 1 << 2,
    kPinLatch = 1 << 3,
    kPinDark = 1 << 4, // OE's level: high keeps the outputs off (OE is active low)
    kPinRowShift = 5,  // A-D: bits 5-8, the row selected
    kPinRowMask = 0xF << kPinRowShift,
};

struct PanelConfig {
    // HUB12 modules light a dot on a low data line, HUB08 ones on a high.
    bool dataActiveLow = false;
};

// Where the steps go: the GPIO port on the board, a recorder in tests.
class IPanelPins {
public:
    virtual void Write(std::uint16_t pins) = 0;

protected:
    ~IPanelPins() = default;
};

inline constexpr unsigned kStepNs = 100;

// The steps that show `row` of `frame` after `shownRow` (the row lit now): its bits shifted
// with the shown row still lit, then dark, the new row selected, latched, lit again.
void ScanRow(const FrameBuffer& frame, int row, int shownRow, const PanelConfig& config,
             IPanelPins& pins);

} // namespace engine
