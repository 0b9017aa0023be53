#include "sim/SimWindow.h"

#include "sim/Snapshot.h"
#include "sim/picture/DotPicture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

BarWidget::BarWidget(int pitch, QWidget* parent) : QWidget(parent), m_pitch(pitch) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BarWidget::SetImage(DotImage image) {
    const bool resized = image.width != m_image.width;
    m_image = std::move(image);
    if (resized)
        updateGeometry();
    update();
}

QSize BarWidget::sizeHint() const {
    return QSize(std::max(m_image.width, 16) * m_pitch + 2 * m_pitch,
                 DotImage::kRows * m_pitch + 2 * m_pitch);
}

void BarWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_image.width == 0)
        return;
    // The dots keep their pitch; a window narrower than the bar shows its left part.
    const int x0 = std::max(m_pitch, (width() - m_image.width * m_pitch) / 2);
    const int y0 = (height() - DotImage::kRows * m_pitch) / 2;
    PaintDots(painter, m_image, QPointF(x0, y0), m_pitch);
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
    timer->start(40);
    Refresh();
    // Shown at its own size, a window gets at most two thirds of the screen, and the bar
    // would lose its right part.
    resize(sizeHint());
}

int SimWindow::FittingPitch(int width) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableSize().width() - 40 : 1200;
    return std::clamp(room / std::max(width + 2, 1), 2, 8);
}

void SimWindow::Refresh() {
    std::vector<Snapshot> shots = m_snapshots();
    for (std::size_t k = 0; k < shots.size() && k < m_screens.size(); ++k) {
        m_screens[k].bar->SetImage(std::move(shots[k].bar));
        m_screens[k].status->setText(shots[k].status);
    }
}
