#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleFactory>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <memory>

namespace {

QImage Drawn(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

// The ids of the process's threads: a thread started since has one not among them.
QSet<QString> ThreadsOfProcess() {
    const QStringList ids =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return QSet<QString>(ids.begin(), ids.end());
}

// The program's style draws a group box's frame itself (reading its image without asking
// every image plugin first): it must look exactly as Fusion's own.
TEST(ProgramLook, GroupBoxFrameIsFusionsPixelForPixel) {
    const auto* look = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_TRUE(look);
    ASSERT_EQ(look->baseStyle()->name().toLower(), QStringLiteral("fusion"));
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    struct Case {
        const char* title;
        bool checkable;
        QSize size;
    } const cases[] = {
        {"节目表编辑", false, {280, 290}}, // the window's own boxes
        {"", false, {320, 40}},            // untitled: the frame starts higher
        {"字符颜色", true, {120, 60}},     // checkable: the margin of the check box
        {"x", false, {14, 14}},            // smaller than the frame's corners
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QGroupBox ours(QString::fromUtf8(c.title));
        ours.setCheckable(c.checkable);
        ours.resize(c.size);
        QGroupBox theirs(QString::fromUtf8(c.title));
        theirs.setCheckable(c.checkable);
        theirs.setStyle(fusion.get());
        theirs.resize(c.size);
        EXPECT_EQ(Drawn(ours), Drawn(theirs));
    }
}

TEST(ProgramLook, ScrollBarIsFusionsPixelForPixel) {
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    struct Case {
        Qt::Orientation orientation;
        QSize size;
        int value;
    } const cases[] = {
        {Qt::Vertical, {16, 300}, 0},   // the list's, at the top of 222 rows
        {Qt::Vertical, {16, 300}, 100}, // the handle across a band's edge
        {Qt::Vertical, {16, 33}, 212},  // shorter than a band
        {Qt::Horizontal, {300, 16}, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.height());
        SCOPED_TRACE(c.value);
        QScrollBar ours(c.orientation);
        QScrollBar theirs(c.orientation);
        theirs.setStyle(fusion.get());
        for (QScrollBar* bar : {&ours, &theirs}) {
            bar->setRange(0, 212);
            bar->setPageStep(10);
            bar->setValue(c.value);
            bar->resize(c.size);
        }
        EXPECT_EQ(Drawn(ours), Drawn(theirs));
    }
}

// Qt's raster engine gives a long blended fill to the global thread pool and waits for it:
// the window's tall frames and its list's scroll bar must be drawn on the painting thread.
TEST(ProgramLook, TallFramesAreDrawnWithoutStartingThreads) {
    QGroupBox box(QStringLiteral("节目表编辑"));
    box.resize(280, 290);
    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 212);
    bar.resize(16, 300);
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone()); // ends the pool's threads
    const QSet<QString> before = ThreadsOfProcess();
    Drawn(box);
    Drawn(bar);
    EXPECT_TRUE(ThreadsOfProcess().subtract(before).isEmpty());
}

} // namespace
