#include "app/BarScreenDlg.h"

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
