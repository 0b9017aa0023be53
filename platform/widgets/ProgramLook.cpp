#include "platform/widgets/ProgramLook.h"

#include "platform/widgets/DeferredIcon.h"
#include "platform/widgets/DialogBuilder.h"

#include <QApplication>
#include <QGroupBox>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <qdrawutil.h>

namespace {

// Qt's raster engine hands a blended fill of more than about 95 scan lines to the global
// thread pool and waits for it, and the window's first paint waited several times for the
// pool's threads to be started and scheduled. Drawn in bands of fewer lines, clipped, each
// pixel comes out the same on the painting thread.
template <typename Draw> void DrawInBands(QPainter* painter, const QRect& area, Draw&& draw) {
    constexpr int kBandLines = 32; // below the engine's threshold at a device pixel ratio of 2
    if (area.height() <= kBandLines) {
        draw(); // a frame smaller than its corners too, as it always was
        return;
    }
    for (int top = area.top(); top <= area.bottom(); top += kBandLines) {
        painter->save();
        painter->setClipRect(
            QRect(area.left(), top, area.width(), qMin(kBandLines, area.bottom() - top + 1)),
            Qt::IntersectClip);
        draw();
        painter->restore();
    }
}

class ProgramStyle : public QProxyStyle {
public:
    explicit ProgramStyle(const QString& key)
        : QProxyStyle(key),
          m_fusion(baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0) {
    }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        return hint == SH_ComboBox_Popup ? 0
                                         : QProxyStyle::styleHint(hint, option, widget, returned);
    }
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_FrameGroupBox && m_fusion && DrawGroupBoxFrame(option, painter, widget))
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    // Read when first drawn: the menu bar takes one for a button that a window wide enough
    // for its menus never shows.
    QIcon standardIcon(StandardPixmap icon, const QStyleOption*, const QWidget*) const override {
        return DeferredIcon([style = QPointer<QStyle>(baseStyle()), icon] {
            return style ? style->standardIcon(icon) : QIcon();
        });
    }

private:
    // Fusion's group box frame, drawn as Fusion draws it, from the same image read as PNG by
    // name: Qt's reader asked for a file by its name alone first loads every image plugin
    // (and libjpeg) to ask each whether it reads the file, in the middle of the window's
    // first paint.
    bool DrawGroupBoxFrame(const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const {
        if (m_groupBoxFrame.isNull()) {
            QImageReader reader(
                QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"),
                "png");
            reader.setAutoDetectImageFormat(false);
            m_groupBoxFrame = QPixmap::fromImage(reader.read());
            if (m_groupBoxFrame.isNull())
                return false;
        }
        constexpr int kTopMargin = 3;
        const auto* box = qobject_cast<const QGroupBox*>(widget);
        const int top =
            box && !box->isCheckable() && box->title().isEmpty()
                ? kTopMargin
                : qMax(pixelMetric(PM_ExclusiveIndicatorHeight), option->fontMetrics.height()) +
                      kTopMargin;
        const QRect frame = option->rect.adjusted(0, top, 0, 0);
        DrawInBands(painter, frame, [&] {
            qDrawBorderPixmap(painter, frame, QMargins(6, 6, 6, 6), m_groupBoxFrame);
        });
        return true;
    }

    const bool m_fusion;
    mutable QPixmap m_groupBoxFrame;
};

} // namespace

void UseProgramLook() {
    // Both for the whole application: a style sheet or a style for each box would build
    // each box's list at once, and a widget whose first text is laid out in another face
    // would load that face too, both at a cost the start-up feels.
    QApplication::setFont(dialogs::DialogFont());
    QApplication::setStyle(new ProgramStyle(QApplication::style()->name()));
}
