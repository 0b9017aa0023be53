#include "firmware/Panel.h"

#include "engine/PanelStream.h"
#include "firmware/Registers.h"

namespace panel {

namespace {

constexpr std::uint32_t kPanelPins = 0x1FF; // PB0-PB8

// One step on the port: the set and reset halves of BSRR in one write, then held for the
// step's time (about 17 core cycles at 168 MHz).
struct PortPins final : engine::IPanelPins {
    void Write(std::uint16_t pins) override {
        reg::At(reg::GpioBsrr(reg::kGpioB)) = pins | (~pins & kPanelPins) << 16;
        for (int i = 0; i < 4; ++i)
            asm volatile("nop; nop; nop");
    }
};

engine::FrameBuffer g_frame;
PortPins g_pins;
int g_row = 0;

} // namespace

engine::FrameBuffer& Frame() {
    return g_frame;
}

void ScanNextRow() {
    const int next = (g_row + 1) % engine::FrameBuffer::kRows;
    engine::ScanRow(g_frame, next, g_row, engine::PanelConfig{}, g_pins);
    g_row = next;
}

} // namespace panel
