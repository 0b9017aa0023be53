#include "app/BarScreenDlg.h"

#include "platform/Gbk.h"
#include "res/Strings.h"

#include <cstring>

namespace {

// The editor stores at most 509 bytes, so that a text always ends with a zero inside the
// record; the cut never splits a double-byte character.
constexpr std::size_t kMaxStoredText = 509;

} // namespace

void CBarScreenDlg::ShowSelectedProgram() {
    const int selected = m_lbPrograms.GetCurSel();
    if (selected >= 0) {
        m_bEditArmed = 0;
        ShowProgram(selected);
        return;
    }
    m_edText.SetWindowText("");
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
