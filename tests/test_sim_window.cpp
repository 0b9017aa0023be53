// The simulator's window on the offscreen platform.
#include "sim/SimWindow.h"
#include "sim/Snapshot.h"

#include <QLabel>

#include <gtest/gtest.h>

TEST(SimWindow, OpensWithTheWholeBarInSight) {
    for (int width : {64, 160, 320}) {
        const int pitch = SimWindow::FittingPitch(width);
        SimWindow window(pitch, [width] {
            return std::vector<Snapshot>{Snapshot{DotImage(width), "屏号 0"}};
        });
        window.show();
        EXPECT_GE(window.width(), width * pitch) << width << " dots at a pitch of " << pitch;
    }
}

// Screens on one bus each get a bar of their own, with the line about that screen beneath.
TEST(SimWindow, ShowsEachScreenOfTheLine) {
    SimWindow window(2, [] {
        return std::vector<Snapshot>{Snapshot{DotImage(64), "屏号 0"},
                                     Snapshot{DotImage(96), "屏号 5"},
                                     Snapshot{DotImage(128), "屏号 9"}};
    });
    window.show();
    const QList<BarWidget*> bars = window.findChildren<BarWidget*>();
    ASSERT_EQ(bars.size(), 3);
    QStringList shown;
    for (const QLabel* label : window.findChildren<QLabel*>())
        shown << label->text();
    EXPECT_EQ(shown, (QStringList{"屏号 0", "屏号 5", "屏号 9"}));
    EXPECT_GE(window.width(), 128 * 2);
    EXPECT_LT(bars[0]->geometry().bottom(), bars[1]->geometry().top()) << "one under the other";
}
