#pragma once

#include <QObject>
#include <QRgb>

#include <array>
#include <vector>

class QLineEdit;

// One byte's part of the band: its stripes from top to bottom (one colour: all alike).
struct BandCell {
    std::array<QRgb, 3> stripes;
};

// A band under the characters of a one-line edit of GBK text, a cell for each byte, on a
// dark field: the edit shows each byte's colour while its text, caret and selection look as
// they always do. Cell k belongs to byte position k; bytes without a cell get none.
class ColourBand : public QObject {
public:
    static constexpr int kHeight = 6; // pixels, two a stripe

    explicit ColourBand(QLineEdit* edit);
    void SetCells(std::vector<BandCell> cells);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Paint();

    QLineEdit* m_edit;
    std::vector<BandCell> m_cells;
    bool m_composing = false; // an input method's text stands in the edit, not yet taken in
};
