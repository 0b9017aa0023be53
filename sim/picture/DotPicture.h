#pragma once

#include "sim/screen/BarRenderer.h"

#include <QImage>
#include <QPoint>
#include <QSize>

#include <vector>

// The bar's dots drawn as a display shows them: round dots `pitch` pixels apart on black, lit
// in the screen's colours, dark ones dim. Each kind of dot is drawn once and then copied to
// where a dot goes: a bar has thousands, and an ellipse for each was most of a frame's work.
// The simulator's window and the preview picture draw them alike.
class DotStamps {
public:
    explicit DotStamps(int pitch);
    int Pitch() const { return m_pitch; }
    // Dot `dot` into `target` (Format_RGB32) with its cell's top left corner at `cell`; what
    // falls outside the target is left out.
    void Stamp(QImage& target, QPoint cell, Dot dot) const;
    // All of `image`'s dots, the cell of dot (0, 0) at `topLeft`.
    void StampAll(QImage& target, const DotImage& image, QPoint topLeft) const;

private:
    int m_pitch;
    std::vector<QImage> m_stamps; // one a kind of dot, in the order of Dot
};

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
