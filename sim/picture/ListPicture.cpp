/*
 * Draws the programs of a list as labelled rows, each showing its first page. The width is checked
 * first, then the rows are chosen, and the picture's size is worked out from the layout before
 * memory is taken for it. A null image comes with the reason in the fault.
 */
#include "sim/picture/ListPicture.h"

#include "comm/protocol/ListFit.h"
#include "data/ProgramSlots.h"
#include "sim/picture/DotPicture.h"

#include <vector>

namespace {

// Pictures beyond this many pixels are refused before they are made (4 bytes a pixel).
constexpr qint64 kMaxPixels = 64 * 1024 * 1024;

// The label is the number in three digits, 7 as "007", with a colour entry for each of its bytes.
PictureRow Row(const DotFont& font, int number, const ProgramRecord& program, int width) {
    const QByteArray label = QByteArray::number(number).rightJustified(3, '0');
    const std::vector<std::uint8_t> colours(static_cast<std::size_t>(label.size()), 0);
    return {RenderText(font, reinterpret_cast<const std::uint8_t*>(label.constData()),
                       colours.data(), colours.size()),
            RenderFirstPage(font, program, width)};
}

} // namespace

QImage DrawList(const DotFont& font, const qsd::Header& header, const ProgramSlots& programs,
                int only, int pitch, ListPictureFault& fault) {
    fault = ListPictureFault::None;
    if (ListFitsScreen(header.screenNo, header.width) == ListFit::BadWidth) {
        fault = ListPictureFault::BadWidth;
        return {};
    }
    const int powerOnNumber = ProgramSlots::kSlotPowerOn + 1;
    std::vector<PictureRow> rows;
    // A value of 0 for `only` takes all programs, another value the one with that number. The
    // power-on program comes first and only when it is switched on.
    if (programs.m_bPowerOn != 0 && (only == 0 || only == powerOnNumber))
        rows.push_back(
            Row(font, powerOnNumber, programs.m_slots[ProgramSlots::kSlotPowerOn], header.width));
    for (int i = 0; i < programs.GetCount(); ++i)
        if (only == 0 || only == i + 1)
            rows.push_back(Row(font, i + 1, programs.m_slots[i], header.width));
    if (rows.empty()) {
        fault = ListPictureFault::NothingToDraw;
        return {};
    }
    const QSize size = RowsLayout(rows, pitch).Size();
    // Widened before multiplying, so that a huge picture cannot overflow an int: 20,000 by 4,000
    // is 80,000,000 pixels, above the limit of 67,108,864.
    if (qint64{size.width()} * size.height() > kMaxPixels) {
        fault = ListPictureFault::TooLarge;
        return {};
    }
    return DrawRows(rows, pitch);
}
