/*
 * Fills the list box from the program slots, then restores the selection and the count shown.
 */
#include "app/BarScreenDlg.h"

#include "res/Strings.h"

#include <cstdio>

namespace {

// "%03d:%s" with the first 40 bytes of the text, cut even inside a double-byte character.
void AppendLine(CListBox& list, int number, const ProgramRecord& record) {
    // The 41st byte stays zero and ends the text when all 40 are used.
    char text[41] = {};
    for (std::uint16_t i = 0; i < 40 && record.GetCellChar(i) != 0; ++i)
        text[i] = static_cast<char>(record.GetCellChar(i));
    char line[48];
    std::snprintf(line, sizeof line, str::kListLine, number, text);
    list.AddString(line);
}

} // namespace

void CBarScreenDlg::RebuildList(int selection, int showAlways) {
    m_lbPrograms.ResetContent();
    for (int k = 0; k < kMaxPrograms && !m_slots[k].IsEmpty(); ++k)
        AppendLine(m_lbPrograms, k + 1, m_slots[k]);
    SelectAfterRebuild(selection, showAlways);
}

void CBarScreenDlg::RefreshListText(int selection, int showAlways) {
    // Read before the box is emptied, which would make it 0.
    const int n = m_lbPrograms.GetCount();
    m_lbPrograms.ResetContent();
    for (int k = 0; k < n; ++k)
        AppendLine(m_lbPrograms, k + 1, m_slots[k]);
    SelectAfterRebuild(selection, showAlways);
}

void CBarScreenDlg::SelectAfterRebuild(int selection, int showAlways) {
    const int n = m_lbPrograms.GetCount();
    // With 3 rows, selection 3 becomes 2; with none, 0 becomes -1, which selects nothing, so the
    // program is shown even without showAlways.
    if (selection >= n)
        selection = n - 1;
    m_lbPrograms.SetCurSel(selection);
    m_stItemCount.SetWindowText(QString::asprintf(str::kCountFormat, n));
    if (m_lbPrograms.GetCurSel() < 0 || showAlways)
        ShowSelectedProgram();
}
