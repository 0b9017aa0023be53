#include "sim/picture/DotPicture.h"

#include <QPainter>

#include <algorithm>

namespace {

// Space around the picture, between a label and its bar, and between rows, in dot pitches.
constexpr int kMargin = 2;
constexpr int kGap = 2;
const QColor kLabelColour(150, 150, 150);

} // namespace

void PaintDots(QPainter& painter, const DotImage& image, QPointF topLeft, int pitch) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal diameter = pitch * 0.8;
    const qreal inset = (pitch - diameter) / 2;
    for (int y = 0; y < DotImage::kRows; ++y)
        for (int x = 0; x < image.width; ++x) {
            const DotRgb rgb = RgbOf(image.At(x, y));
            painter.setBrush(QColor(rgb.r, rgb.g, rgb.b));
            painter.drawEllipse(QRectF(topLeft.x() + x * pitch + inset,
                                       topLeft.y() + y * pitch + inset, diameter, diameter));
        }
    painter.restore();
}

RowsLayout::RowsLayout(const std::vector<PictureRow>& rows, int pitch)
    : m_pitch(pitch), m_labelPitch(std::max(1, pitch / 2)) {
    int labelWidth = 0;
    int barWidth = 0;
    for (const PictureRow& row : rows) {
        labelWidth = std::max(labelWidth, row.label.width);
        barWidth = std::max(barWidth, row.bar.width);
    }
    m_barLeft = kMargin * pitch + (labelWidth > 0 ? labelWidth * m_labelPitch + kGap * pitch : 0);
    const int count = static_cast<int>(rows.size());
    m_size = QSize(m_barLeft + barWidth * pitch + kMargin * pitch,
                   2 * kMargin * pitch + count * DotImage::kRows * pitch +
                       std::max(0, count - 1) * kGap * pitch);
}

QPoint RowsLayout::BarTopLeft(int row) const {
    return QPoint(m_barLeft, kMargin * m_pitch + row * (DotImage::kRows + kGap) * m_pitch);
}

QPoint RowsLayout::LabelTopLeft(int row) const {
    // Half as high as the bar, beside its middle.
    return QPoint(kMargin * m_pitch,
                  BarTopLeft(row).y() + DotImage::kRows * (m_pitch - m_labelPitch) / 2);
}

QPoint RowsLayout::DotCentre(int row, int x, int y) const {
    return BarTopLeft(row) + QPoint(x * m_pitch + m_pitch / 2, y * m_pitch + m_pitch / 2);
}

QImage DrawRows(const std::vector<PictureRow>& rows, int pitch) {
    const RowsLayout layout(rows, pitch);
    QImage picture(layout.Size(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i);
        const DotImage& label = rows[i].label;
        const QPoint at = layout.LabelTopLeft(row);
        const int lp = layout.LabelPitch();
        for (int y = 0; y < DotImage::kRows; ++y)
            for (int x = 0; x < label.width; ++x)
                if (label.At(x, y) != Dot::Off)
                    painter.fillRect(at.x() + x * lp, at.y() + y * lp, lp, lp, kLabelColour);
        PaintDots(painter, rows[i].bar, layout.BarTopLeft(row), pitch);
    }
    return picture;
}
