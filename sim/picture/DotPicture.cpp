/*
 * Draws dot images as round lamps on black. An antialiased dot of each kind is painted once, and
 * its pixel rows are then copied to wherever a dot is needed, which is much cheaper than painting
 * it again. RowsLayout works out all positions from the widest label and the widest bar, so the
 * bars of a picture share one left edge, and DrawRows() paints labels and stamps bars at those
 * positions.
 */
#include "sim/picture/DotPicture.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

// Space around the picture, between a label and its bar, and between rows, in dot pitches.
constexpr int kMargin = 2;
constexpr int kGap = 2;
const QColor kLabelColour(150, 150, 150);

} // namespace

DotStamps::DotStamps(int pitch) : m_pitch(std::max(pitch, 1)) {
    // At pitch 10 the dot is 8 pixels across with 1 pixel of black on either side.
    const qreal diameter = m_pitch * 0.8;
    const qreal inset = (m_pitch - diameter) / 2;
    // Stamp() uses the dot's value as the index into m_stamps, so this order must follow the
    // values of Dot.
    for (const Dot dot : {Dot::Off, Dot::Red, Dot::Green, Dot::Yellow}) {
        QImage stamp(m_pitch, m_pitch, QImage::Format_RGB32);
        stamp.fill(Qt::black);
        QPainter painter(&stamp);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const DotRgb rgb = RgbOf(dot);
        painter.setBrush(QColor(rgb.r, rgb.g, rgb.b));
        painter.drawEllipse(QRectF(inset, inset, diameter, diameter));
        painter.end();
        m_stamps.push_back(std::move(stamp));
    }
}

void DotStamps::Stamp(QImage& target, QPoint cell, Dot dot) const {
    const QRect area = QRect(cell, QSize(m_pitch, m_pitch)) & target.rect();
    if (area.isEmpty())
        return;
    const QImage& stamp = m_stamps[static_cast<std::size_t>(dot)];
    // The stamp's columns cut off at the left: a cell at x = -3 with pitch 8 starts at stamp
    // column 3 and copies 5 pixels a row.
    const int from = area.left() - cell.x();
    const auto bytes = static_cast<std::size_t>(area.width()) * sizeof(QRgb);
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::memcpy(reinterpret_cast<QRgb*>(target.scanLine(y)) + area.left(),
                    reinterpret_cast<const QRgb*>(stamp.constScanLine(y - cell.y())) + from, bytes);
}

void DotStamps::StampAll(QImage& target, const DotImage& image, QPoint topLeft) const {
    for (int y = 0; y < DotImage::kRows; ++y)
        for (int x = 0; x < image.width; ++x)
            Stamp(target, topLeft + QPoint(x * m_pitch, y * m_pitch), image.At(x, y));
}

RowsLayout::RowsLayout(const std::vector<PictureRow>& rows, int pitch)
    : m_pitch(pitch), m_labelPitch(std::max(1, pitch / 2)) {
    int labelWidth = 0;
    int barWidth = 0;
    for (const PictureRow& row : rows) {
        labelWidth = std::max(labelWidth, row.label.width);
        barWidth = std::max(barWidth, row.bar.width);
    }
    // With pitch 4 and a label 24 dots wide the bar starts at 8 + 24 * 2 + 8 = 64. When no row has
    // a label the gap goes too, and it starts at 8.
    m_barLeft = kMargin * pitch + (labelWidth > 0 ? labelWidth * m_labelPitch + kGap * pitch : 0);
    const int count = static_cast<int>(rows.size());
    m_size = QSize(m_barLeft + barWidth * pitch + kMargin * pitch,
                   2 * kMargin * pitch + count * DotImage::kRows * pitch +
                       std::max(0, count - 1) * kGap * pitch);
}

QPoint RowsLayout::BarTopLeft(int row) const {
    return QPoint(m_barLeft, kMargin * m_pitch + row * (DotImage::kRows + kGap) * m_pitch);
}

// At pitch 1 the label cannot be halved: both pitches are 1, the offset is 0 and the label is as
// high as the bar.
QPoint RowsLayout::LabelTopLeft(int row) const {
    // Half as high as the bar, beside its middle.
    return QPoint(kMargin * m_pitch,
                  BarTopLeft(row).y() + DotImage::kRows * (m_pitch - m_labelPitch) / 2);
}

// Whole pixels: pitch 5 gives the exact middle, 2, while an even pitch of 4 also gives 2, just
// right of and below it.
QPoint RowsLayout::DotCentre(int row, int x, int y) const {
    return BarTopLeft(row) + QPoint(x * m_pitch + m_pitch / 2, y * m_pitch + m_pitch / 2);
}

QImage DrawRows(const std::vector<PictureRow>& rows, int pitch) {
    const RowsLayout layout(rows, pitch);
    QImage picture(layout.Size(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    {
        QPainter painter(&picture);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const DotImage& label = rows[i].label;
            const QPoint at = layout.LabelTopLeft(static_cast<int>(i));
            const int lp = layout.LabelPitch();
            for (int y = 0; y < DotImage::kRows; ++y)
                for (int x = 0; x < label.width; ++x)
                    if (label.At(x, y) != Dot::Off)
                        painter.fillRect(at.x() + x * lp, at.y() + y * lp, lp, lp, kLabelColour);
        }
    }
    // The stamps write straight into the picture's memory, so the painter's block has to end
    // before this.
    const DotStamps stamps(pitch);
    for (std::size_t i = 0; i < rows.size(); ++i)
        stamps.StampAll(picture, rows[i].bar, layout.BarTopLeft(static_cast<int>(i)));
    return picture;
}
