// The panel's bit stream checked against a model of the modules: a chain of shift registers
// taking a bit on each rising clock, outputs copied from them while the latch is high, and the
// selected row lit while OE is low.
#include "engine/PanelStream.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {

struct Recorder : IPanelPins {
    std::vector<std::uint16_t> steps;
    void Write(std::uint16_t pins) override { steps.push_back(pins); }
};

struct Module {
    explicit Module(int width, bool activeLow)
        : width(width), activeLow(activeLow), shiftRed(width), shiftGreen(width), outRed(width),
          outGreen(width) {}

    // One step; fails the test on a timing fault.
    void Step(std::uint16_t pins) {
        const bool clockRises = (pins & kPinClock) && !(last & kPinClock);
        const bool lit = !(pins & kPinDark);
        const int row = (pins & kPinRowMask) >> kPinRowShift;
        if (clockRises) {
            // Set-up: the data must be on the lines a step before the edge.
            EXPECT_EQ(pins & (kPinRed | kPinGreen), last & (kPinRed | kPinGreen));
            for (int x = width - 1; x > 0; --x) {
                shiftRed[x] = shiftRed[x - 1];
                shiftGreen[x] = shiftGreen[x - 1];
            }
            shiftRed[0] = ((pins & kPinRed) != 0) != activeLow;
            shiftGreen[0] = ((pins & kPinGreen) != 0) != activeLow;
            ++clocks;
        }
        if (pins & kPinLatch) {
            // Copying into the outputs of a lit row would flash wrong dots on it.
            EXPECT_FALSE(lit) << "latched while lit";
            EXPECT_FALSE(pins & kPinClock) << "latched while clocking";
            outRed = shiftRed;
            outGreen = shiftGreen;
        }
        if (row != ((last & kPinRowMask) >> kPinRowShift)) {
            EXPECT_TRUE(pins & kPinDark) << "row changed while lit";
            EXPECT_TRUE(last & kPinDark) << "row changed in the step that darkened";
        }
        if (lit && (last & kPinDark)) {
            EXPECT_FALSE(last & kPinLatch) << "lit in the step the latch fell";
        }
        if (lit) {
            litRow = row;
            litRed = outRed;
            litGreen = outGreen;
        }
        last = pins;
    }

    int width;
    bool activeLow;
    std::vector<bool> shiftRed, shiftGreen, outRed, outGreen, litRed, litGreen;
    // Dark at power-on, the last row selected, as the board leaves the port before its first scan.
    std::uint16_t last = kPinDark | 15 << kPinRowShift;
    int clocks = 0;
    int litRow = -1;
};

FrameBuffer Pattern(int width) {
    FrameBuffer frame(width);
    for (int y = 0; y < FrameBuffer::kRows; ++y)
        for (int x = 0; x < width; ++x)
            frame.Set(x, y, (x * 7 + y) % 3 == 0, (x + y * 5) % 4 == 1);
    return frame;
}

} // namespace

TEST(PanelStream, EveryRowReachesTheModulesInOrderAndInTime) {
    struct Case {
        int width;
        bool activeLow;
    };
    for (const Case c : {Case{160, false}, Case{64, true}, Case{1, false}, Case{1024, true}}) {
        SCOPED_TRACE(c.width);
        const FrameBuffer frame = Pattern(c.width);
        Module module(c.width, c.activeLow);
        for (int row = 0; row < FrameBuffer::kRows; ++row) {
            Recorder out;
            ScanRow(frame, row, (row + 15) % 16, PanelConfig{c.activeLow}, out);
            const int before = module.clocks;
            for (std::uint16_t pins : out.steps)
                module.Step(pins);
            EXPECT_EQ(module.clocks - before, c.width);
            // The step ends lit on this row, with this row's dots, column 0 at the left.
            ASSERT_EQ(module.litRow, row);
            EXPECT_FALSE(out.steps.back() & kPinDark);
            for (int x = 0; x < c.width; ++x) {
                ASSERT_EQ(module.litRed[x], frame.Red(x, row)) << "row " << row << " x " << x;
                ASSERT_EQ(module.litGreen[x], frame.Green(x, row)) << "row " << row << " x " << x;
            }
        }
    }
}

TEST(PanelStream, TheLatchPulseIsHeldDarkOnBothSides) {
    const FrameBuffer frame = Pattern(32);
    Recorder out;
    ScanRow(frame, 3, 2, PanelConfig{}, out);
    std::size_t latch = 0;
    int latches = 0;
    for (std::size_t i = 0; i < out.steps.size(); ++i)
        if (out.steps[i] & kPinLatch) {
            latch = i;
            ++latches;
        }
    ASSERT_EQ(latches, 1);
    ASSERT_GE(latch, 1u);
    ASSERT_LT(latch + 1, out.steps.size());
    // Dark a whole step before and after the pulse, the new row already selected before it.
    EXPECT_TRUE(out.steps[latch - 1] & kPinDark);
    EXPECT_TRUE(out.steps[latch + 1] & kPinDark);
    EXPECT_EQ((out.steps[latch - 1] & kPinRowMask) >> kPinRowShift, 3);
}
