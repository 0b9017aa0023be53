#include "app/BarScreenDlg.h"

#include "data/ScreenColours.h"
#include "platform/Gbk.h"
#include "res/Strings.h"

#include <cstring>
#include <utility>

namespace {

// The editor stores at most 509 bytes, so that a text always ends with a zero inside the
// record; the cut never splits a double-byte character.
constexpr std::size_t kMaxStoredText = 509;

// The edit's band: each cell's colour as the screen lights it, 混色 in its three rows.
std::vector<BandCell> BandOf(const ProgramRecord& record) {
    constexpr int kStripeRows[3] = {2, 8, 13}; // the middle row of each third of the 16
    std::vector<BandCell> cells(ProgramRecord::kCells);
    for (std::uint16_t cell = 0; cell < ProgramRecord::kCells; ++cell)
        for (std::size_t s = 0; s < 3; ++s) {
            const DotRgb rgb = RgbOf(ColourDot(record.GetCellColour(cell), kStripeRows[s]));
            cells[cell].stripes[s] = qRgb(rgb.r, rgb.g, rgb.b);
        }
    return cells;
}

} // namespace

void CBarScreenDlg::ShowSelectedProgram() {
    const int selected = m_lbPrograms.GetCurSel();
    if (selected >= 0) {
        m_bEditArmed = 0;
        ShowProgram(selected);
        return;
    }
    m_edText.SetWindowText("");
    m_edText.SetBand({});
    m_cbMode.SetCurSel(0);
    m_cbSpeed.SetCurSel(0);
    m_cbDelay.SetCurSel(0);
    m_bDateTime = 0;
    m_nColour = 0;
    UpdateData(false);
}

void CBarScreenDlg::ShowProgram(int slot) {
    const ProgramRecord& record = m_slots[slot];
    char text[ProgramRecord::kCells];
    record.GetText(text);
    // Raises the text-change notification, which runs before the steps below.
    m_edText.SetWindowText(std::string_view(text, record.TextLength()));
    m_edText.SetBand(BandOf(record));

    // Bit 7 of the entry mode is nobody's but may come from a file: show the low seven bits.
    const int mode = record.GetEntryMode() & 0x7F;
    m_cbMode.SetCurSel(mode);
    if (mode > 2) {
        m_cbSpeed.SetCurSel(-1);
        m_cbSpeed.EnableWindow(false);
    } else {
        m_cbSpeed.SetCurSel(record.GetSpeed());
        m_cbSpeed.EnableWindow(true);
    }
    m_cbDelay.SetCurSel(record.GetDelay() / 10);
    m_bDateTime = record.GetDateTimeFlag();
    m_stCharCount.SetWindowText(QString::asprintf(str::kCountFormat, record.TextLength()));
    UpdateData(false);
    m_edText.SetFocus();
}

void CBarScreenDlg::OnTextChange() {
    const int selected = m_lbPrograms.GetCurSel();
    if (selected < 0) {
        // No program receives text while none is selected.
        if (!m_edText.GetWindowText().empty())
            m_edText.SetWindowText("");
        return;
    }
    ProgramRecord& record = m_slots[selected];
    if (m_bEditArmed) {
        const std::string text = m_edText.GetWindowText();
        char buffer[ProgramRecord::kCells] = {};
        std::memcpy(buffer, text.data(), gbk::SafeCut(text, kMaxStoredText));
        record.SetText(buffer);
        RefreshListText(selected, 0);
        m_bModified = 1;
    }
    m_stCharCount.SetWindowText(QString::asprintf(str::kCountFormat, record.TextLength()));
    m_bEditArmed = 1;
}

// One handler for the three lists and the check box: all four attribute bytes are written
// from the controls, whichever raised the notification.
void CBarScreenDlg::OnAttributeChange() {
    const int selected = m_lbPrograms.GetCurSel();
    if (selected < 0)
        return;
    UpdateData(true);
    ProgramRecord& record = m_slots[selected];
    // A list without an entry gives -1, whose low eight bits are 255 (246 for the delay);
    // the entry mode's own bit 7 stays whatever the list says.
    const int mode = m_cbMode.GetCurSel();
    record.SetEntryMode(static_cast<std::uint8_t>((mode & 0x7F) | (record.GetEntryMode() & 0x80)));
    record.SetDelay(static_cast<std::uint8_t>(m_cbDelay.GetCurSel() * 10));
    record.SetSpeed(static_cast<std::uint8_t>(m_cbSpeed.GetCurSel()));
    record.SetDateTimeFlag(m_bDateTime ? 1 : 0);
    m_bModified = 1;
    m_edText.SetFocus();
}

// The colour rule: the cell after the caret, or the cells of the selected range; when the
// caret or the range reaches the end of the text (or the caret stands before its last
// byte), the rest of the record too, so that text typed at the end takes the colour.
void CBarScreenDlg::OnColourClick() {
    int lo = 0;
    int hi = 0;
    m_edText.GetSel(lo, hi);
    if (lo > hi)
        std::swap(lo, hi);
    const int selected = m_lbPrograms.GetCurSel();
    if (selected < 0) {
        m_edText.SetFocus();
        return;
    }
    UpdateData(true);
    ProgramRecord& record = m_slots[selected];
    const auto colour = static_cast<std::uint8_t>(m_nColour);
    // The edit may hold more than the record: cells from 510 on do not exist.
    auto paint = [&](int from, int to) {
        for (int cell = from; cell < to && cell < ProgramRecord::kCells; ++cell)
            record.SetCellColour(static_cast<std::uint16_t>(cell), colour);
    };
    paint(lo, lo == hi ? lo + 1 : hi);
    const int len = record.TextLength();
    if (hi == len || (lo == hi && hi == len - 1))
        paint(hi, ProgramRecord::kCells);
    m_edText.SetBand(BandOf(record));
    m_bModified = 1;
    m_edText.SetFocus();
}

// The idle step of the tick: the colour radios follow the colour of the byte at the caret.
void CBarScreenDlg::IdleStep() {
    int lo = 0;
    int hi = 0;
    m_edText.GetSel(lo, hi);
    if (lo != hi)
        return;
    const int selected = m_lbPrograms.GetCurSel();
    if (selected < 0)
        return;
    if (lo >= ProgramRecord::kCells)
        return;
    m_nColour = m_slots[selected].GetCellColour(static_cast<std::uint16_t>(lo));
    UpdateData(false);
}
