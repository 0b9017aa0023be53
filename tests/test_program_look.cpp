#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>

#include <memory>

namespace {

QImage Drawn(QGroupBox& box) {
    QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    box.render(&image);
    return image;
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

} // namespace
