// The simulator's window on the offscreen platform.
#include "sim/SimWindow.h"
#include "sim/Snapshot.h"
#include "support/ScreenLink.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPaintEvent>
#include <QThread>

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

namespace {

// The rectangles a widget is asked to paint.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* widget) { widget->installEventFilter(this); }
    std::vector<QRect> rects;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            rects.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};

} // namespace

// A bar at rest is not drawn again; a changed dot is drawn again alone, in its colour.
TEST(SimWindow, RepaintsOnlyTheDotsThatChanged) {
    constexpr int kPitch = 6;
    BarWidget bar(kPitch);
    DotImage image(40);
    image.Set(3, 4, Dot::Red);
    bar.SetImage(image);
    bar.resize(bar.sizeHint());
    PaintLog log(&bar);
    bar.show();
    for (int i = 0; i < 100 && log.rects.empty(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(log.rects.empty()) << "never painted";
    log.rects.clear();

    bar.SetImage(image);
    QApplication::processEvents();
    EXPECT_TRUE(log.rects.empty()) << "the same dots drawn again";

    image.Set(10, 7, Dot::Green);
    bar.SetImage(image);
    QApplication::processEvents();
    ASSERT_EQ(log.rects.size(), 1u);
    const QRect cell = log.rects[0];
    const QImage shown = bar.grab().toImage();
    EXPECT_EQ(cell.size(), QSize(kPitch, kPitch));
    const DotRgb green = RgbOf(Dot::Green);
    EXPECT_EQ(shown.pixel(cell.center()), qRgb(green.r, green.g, green.b));
    // The dot left of it, dark, and the red one, kept as they were drawn.
    const DotRgb off = RgbOf(Dot::Off);
    EXPECT_EQ(shown.pixel(cell.center() - QPoint(kPitch, 0)), qRgb(off.r, off.g, off.b));
    const DotRgb red = RgbOf(Dot::Red);
    EXPECT_EQ(shown.pixel(cell.center() - QPoint(7 * kPitch, 3 * kPitch)),
              qRgb(red.r, red.g, red.b));
}

// The date a program with the date flag is followed by is the screen's clock, as set.
TEST(SimSnapshot, ShowsTheDateOfTheClockSet) {
    ScreenLink link;
    DotFont font;
    std::string error;
    ASSERT_TRUE(font.Load(DotFont::kDefaultPath, error)) << error;
    ASSERT_TRUE(link.control->OpenPort(1));
    // Shown at once, held a second, then the date for two.
    ASSERT_TRUE(link.control->SendProgram(0, 0, MakeProgram("AB", {1}, 3, 5, 0, 1)));
    ASSERT_TRUE(link.control->SetProgramCount(0, 1));
    ASSERT_TRUE(link.control->ResetScreen(0));
    ASSERT_TRUE(link.control->SetClock(0, {2027, 1, 20, 8, 0, 0, 3}));
    link.control->ClosePort();

    std::tm set{};
    set.tm_year = 2027 - 1900;
    set.tm_mday = 20;
    set.tm_hour = 8;
    const QDeadlineTimer deadline(5000);
    for (;;) {
        const std::vector<Snapshot> shots = TakeSnapshots(*link.line, font, 9600);
        const BarView view =
            link.line->WithEngine([&](ScreenEngine& e) { return e.View(link.line->Now()); });
        if (view.kind == BarView::Kind::Date) {
            EXPECT_EQ(shots.at(0).bar.dots, RenderBar(font, view, 160, set).dots);
            EXPECT_TRUE(shots.at(0).status.contains("日期时间"));
            break;
        }
        ASSERT_FALSE(deadline.hasExpired()) << "the date never came";
        QThread::msleep(20);
    }
}
