#pragma once

#include "sim/BarRenderer.h"

#include <QWidget>

#include <functional>

class QLabel;
struct Snapshot;

// The LED bar: round dots, lit in the screen's colours, dark ones dim.
class BarWidget : public QWidget {
    Q_OBJECT
public:
    BarWidget(int pitch, QWidget* parent = nullptr);
    void SetImage(DotImage image);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DotImage m_image;
    int m_pitch;
};

// The simulator's window: the bar and a line about the screen, refreshed 25 times a second.
// It opens as large as the whole bar at its pitch.
class SimWindow : public QWidget {
    Q_OBJECT
public:
    SimWindow(int pitch, std::function<Snapshot()> snapshot, QWidget* parent = nullptr);

    // The largest dot pitch (2-8 pixels) at which a bar `width` dots wide fits the screen.
    static int FittingPitch(int width);

private:
    void Refresh();

    std::function<Snapshot()> m_snapshot;
    BarWidget* m_bar;
    QLabel* m_status;
};
