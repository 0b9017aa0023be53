#pragma once

#include "sim/picture/DotPicture.h"
#include "sim/screen/BarRenderer.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
struct Snapshot;

// The LED bar: round dots, lit in the screen's colours, dark ones dim. It keeps the bar drawn
// and redraws only the dots that changed, so that a bar at rest costs nothing to show.
class BarWidget : public QWidget {
    Q_OBJECT
public:
    BarWidget(int pitch, QWidget* parent = nullptr);
    void SetImage(DotImage image);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect BarRect() const; // where the dots lie in the widget

    DotImage m_image;
    DotStamps m_stamps;
    QImage m_drawn; // m_image's dots as they are shown
};

// The simulator's window: for each screen on the line its bar and a line about it, one
// under the other, refreshed 25 times a second. It opens as large as the whole bars at
// their pitch.
class SimWindow : public QWidget {
    Q_OBJECT
public:
    SimWindow(int pitch, std::function<std::vector<Snapshot>()> snapshots,
              QWidget* parent = nullptr);

    // The largest dot pitch (2-8 pixels) at which a bar `width` dots wide fits the screen.
    static int FittingPitch(int width);

private:
    void Refresh();

    struct Screen {
        BarWidget* bar;
        QLabel* status;
    };
    std::function<std::vector<Snapshot>()> m_snapshots;
    std::vector<Screen> m_screens;
};
