#include "platform/widgets/ProgramLook.h"

#include "platform/widgets/DeferredIcon.h"
#include "platform/widgets/DialogBuilder.h"

#include <QApplication>
#include <QGroupBox>
#include <QImageReader>
#include <QLinearGradient>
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
    constexpr qreal kDeviceLines = 64; // a third below the engine's threshold
    const int bandLines = qMax(1, qFloor(kDeviceLines / painter->device()->devicePixelRatioF()));
    if (area.height() <= bandLines) {
        painter->save();
        draw(); // short enough (a frame smaller than its corners among them): at once
        painter->restore();
        return;
    }
    for (int top = area.top(); top <= area.bottom(); top += bandLines) {
        painter->save();
        painter->setClipRect(
            QRect(area.left(), top, area.width(), qMin(bandLines, area.bottom() - top + 1)),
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
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control == CC_ScrollBar && m_fusion && bar && (bar->subControls & SC_ScrollBarGroove) &&
            !styleHint(SH_ScrollBar_Transient, option, widget, nullptr)) {
            DrawScrollBarGroove(*bar, painter, widget);
            QStyleOptionSlider rest(*bar);
            rest.subControls &= ~SC_ScrollBarGroove;
            QProxyStyle::drawComplexControl(control, &rest, painter, widget);
            return;
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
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

    // Fusion's scroll bar groove, drawn as Fusion draws it but in bands: Fusion sets a clip of
    // its own on the way, so its drawing cannot be banded from outside.
    void DrawScrollBarGroove(const QStyleOptionSlider& bar, QPainter* painter,
                             const QWidget* widget) const {
        QColor button = bar.palette.button().color();
        button = button.lighter(100 + qMax(1, (180 - qGray(button.rgb())) / 6));
        button.setHsv(button.hue(), static_cast<int>(button.saturation() * 0.75), button.value());
        QColor outline = bar.palette.window().style() == Qt::TexturePattern
                             ? QColor(0, 0, 0, 160)
                             : bar.palette.window().color().darker(140);
        outline.setAlpha(180);
        QColor subtleEdge = outline;
        subtleEdge.setAlpha(40);
        const QRect& rect = bar.rect;
        const bool horizontal = bar.orientation == Qt::Horizontal;
        QLinearGradient gradient =
            horizontal
                ? QLinearGradient(rect.center().x(), rect.top(), rect.center().x(), rect.bottom())
                : QLinearGradient(rect.left(), rect.center().y(), rect.right(), rect.center().y());
        gradient.setColorAt(0.0, button.darker(107));
        gradient.setColorAt(0.1, button.darker(105));
        gradient.setColorAt(0.9, button.darker(105));
        gradient.setColorAt(1.0, button.darker(107));
        const QRect groove = subControlRect(CC_ScrollBar, &bar, SC_ScrollBarGroove, widget);
        DrawInBands(painter, rect, [&] {
            painter->fillRect(rect, gradient);
            painter->setPen(outline);
            painter->drawLine(rect.topLeft(), horizontal ? rect.topRight() : rect.bottomLeft());
            painter->setPen(subtleEdge);
            painter->setBrush(Qt::NoBrush);
            painter->setClipRect(groove.adjusted(1, 0, -1, -3), Qt::IntersectClip);
            painter->drawRect(groove.adjusted(1, 0, -1, -1));
        });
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
