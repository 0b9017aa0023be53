#pragma once

#include "sim/screen/BarRenderer.h"

#include <QImage>
#include <QPoint>
#include <QSize>

#include <vector>

class QPainter;

// The bar's dots drawn as a display shows them: round dots `pitch` pixels apart, lit in the
// screen's colours, dark ones dim; the cell of dot (0, 0) has its top left corner at `topLeft`.
// The simulator's window and the preview picture draw them alike.
void PaintDots(QPainter& painter, const DotImage& image, QPointF topLeft, int pitch);

// A picture of bars one below the other on black, each with a label to its left: a text
// drawn dot by dot at half the bar's pitch, in grey.
struct PictureRow {
    DotImage label;
    DotImage bar;
};

// Where things lie in such a picture.
class RowsLayout {
public:
    RowsLayout(const std::vector<PictureRow>& rows, int pitch);

    QSize Size() const { return m_size; }
    int LabelPitch() const { return m_labelPitch; }
    QPoint LabelTopLeft(int row) const;
    QPoint BarTopLeft(int row) const;
    // The pixel at the centre of dot (x, y) of a row's bar.
    QPoint DotCentre(int row, int x, int y) const;

private:
    int m_pitch;
    int m_labelPitch;
    int m_barLeft;
    QSize m_size;
};

QImage DrawRows(const std::vector<PictureRow>& rows, int pitch);
