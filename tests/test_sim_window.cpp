// The simulator's window on the offscreen platform.
#include "sim/SimWindow.h"
#include "sim/Snapshot.h"

#include <gtest/gtest.h>

TEST(SimWindow, OpensWithTheWholeBarInSight) {
    for (int width : {64, 160, 320}) {
        const int pitch = SimWindow::FittingPitch(width);
        SimWindow window(pitch, [width] { return Snapshot{DotImage(width), "屏号 0"}; });
        window.show();
        EXPECT_GE(window.width(), width * pitch) << width << " dots at a pitch of " << pitch;
    }
}
