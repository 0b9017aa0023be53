/*
 * Shows each screen of the line as a bar of dots with a status text below it. A timer makes
 * SimWindow fetch snapshots and pass each image to its BarWidget, which keeps the bar drawn in an
 * off-screen picture and redraws only the dots that changed. Painting then just copies from that
 * picture, so SetImage has to keep picture and image in step.
 */
#include "sim/SimWindow.h"

#include "sim/Snapshot.h"
#include "sim/picture/DotPicture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

// With WA_OpaquePaintEvent Qt does not clear the widget first, so paintEvent has to cover every
// pixel it is asked for.
BarWidget::BarWidget(int pitch, QWidget* parent) : QWidget(parent), m_stamps(pitch) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BarWidget::SetImage(DotImage image) {
    const int pitch = m_stamps.Pitch();
    // A new width needs a picture of another size, so all is stamped again and the layout told of
    // the new size hint. The comparison below relies on equal widths.
    if (image.width != m_image.width) {
        m_image = std::move(image);
        m_drawn = QImage(m_image.width * pitch, DotImage::kRows * pitch, QImage::Format_RGB32);
        m_stamps.StampAll(m_drawn, m_image, QPoint(0, 0));
        updateGeometry();
        update();
        return;
    }
    // The dots that changed, and the rectangle around them: all that needs drawing again.
    QRect changed;
    for (int y = 0; y < DotImage::kRows; ++y)
        for (int x = 0; x < image.width; ++x) {
            const Dot dot = image.At(x, y);
            if (dot == m_image.At(x, y))
                continue;
            const QPoint cell(x * pitch, y * pitch);
            m_stamps.Stamp(m_drawn, cell, dot);
            changed |= QRect(cell, QSize(pitch, pitch));
        }
    m_image = std::move(image);
    // `changed` is in the picture's coordinates and is moved to where the bar lies in the widget.
    // An unchanged image causes no repaint.
    if (!changed.isEmpty())
        update(changed.translated(BarRect().topLeft()));
}

QSize BarWidget::sizeHint() const {
    const int pitch = m_stamps.Pitch();
    // One dot of margin on each side: 160 dots at pitch 4 ask for 160 * 4 + 8 = 648 pixels. The 16
    // keeps some width before an image has come.
    return QSize(std::max(m_image.width, 16) * pitch + 2 * pitch,
                 DotImage::kRows * pitch + 2 * pitch);
}

QRect BarWidget::BarRect() const {
    // The dots keep their pitch; a window narrower than the bar shows its left part.
    const int pitch = m_stamps.Pitch();
    return QRect(std::max(pitch, (width() - m_drawn.width()) / 2),
                 (height() - m_drawn.height()) / 2, m_drawn.width(), m_drawn.height());
}

void BarWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect bar = BarRect();
    const QRect dots = event->rect() & bar;
    // Black goes under the whole area only when part of it lies outside the bar.
    if (dots != event->rect())
        painter.fillRect(event->rect(), Qt::black);
    if (!dots.isEmpty())
        painter.drawImage(dots.topLeft(), m_drawn, dots.translated(-bar.topLeft()));
}

SimWindow::SimWindow(int pitch, std::function<std::vector<Snapshot>()> snapshots, QWidget* parent)
    : QWidget(parent), m_snapshots(std::move(snapshots)) {
    setWindowTitle("条屏模拟器 barscreen-sim");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    // The line's screens do not change while the program runs.
    for (std::size_t k = 0; k < m_snapshots().size(); ++k) {
        Screen screen{new BarWidget(pitch, this), new QLabel(this)};
        screen.status->setContentsMargins(8, 0, 8, 0);
        layout->addWidget(screen.bar);
        layout->addWidget(screen.status);
        m_screens.push_back(screen);
    }
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &SimWindow::Refresh);
    // Every 40 ms, 25 times a second.
    timer->start(40);
    // Called once before the resize, so that the size hint already counts the real width of the
    // bars.
    Refresh();
    // Shown at its own size, a window gets at most two thirds of the screen, and the bar
    // would lose its right part.
    resize(sizeHint());
}

int SimWindow::FittingPitch(int width) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableSize().width() - 40 : 1200;
    // The 2 added to the width are the margin dots. With 1880 pixels of room, 320 dots give 1880 /
    // 322 = 5; 160 dots give 11, cut to 8.
    return std::clamp(room / std::max(width + 2, 1), 2, 8);
}

void SimWindow::Refresh() {
    std::vector<Snapshot> shots = m_snapshots();
    // Stops at the shorter of the two lists, so a differing count of snapshots cannot index past
    // either.
    for (std::size_t k = 0; k < shots.size() && k < m_screens.size(); ++k) {
        m_screens[k].bar->SetImage(std::move(shots[k].bar));
        m_screens[k].status->setText(shots[k].status);
    }
}
