#include "app/BarScreenDlg.h"

#include "res/Strings.h"

#include <string>
#include <vector>

void CBarScreenDlg::RebuildList(int selection, int showAlways) {
    ShowLines(m_programs.RebuildList(selection), showAlways);
}

void CBarScreenDlg::RefreshListText(int selection, int showAlways) {
    ShowLines(m_programs.RefreshListText(selection), showAlways);
}

void CBarScreenDlg::ShowLines(int selection, int showAlways) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(m_programs.GetCount()));
    for (int k = 0; k < m_programs.GetCount(); ++k)
        lines.push_back(m_programs.RowText(k));
    // In one insertion: the list lays itself out once, not once a line.
    m_lbPrograms.ResetContent();
    m_lbPrograms.AddStrings(lines);
    m_lbPrograms.SetCurSel(selection);
    ShowItemCount();
    if (m_lbPrograms.GetCurSel() < 0 || showAlways)
        ShowSelectedProgram();
}

void CBarScreenDlg::ShowItemCount() {
    m_stItemCount.SetWindowText(QString::asprintf(str::kCountFormat, m_programs.GetCount()));
}

void CBarScreenDlg::NewProgram() {
    const std::optional<int> added = m_programs.NewProgram(m_prompt);
    if (!added)
        return;
    m_lbPrograms.AddString(m_programs.RowText(*added));
    m_lbPrograms.SetCurSel(*added);
    m_bEditArmed = 0;
    ShowProgram(*added);
    ShowItemCount();
}

void CBarScreenDlg::CutProgram() {
    if (const std::optional<int> selection = m_programs.CutProgram(m_lbPrograms.GetCurSel()))
        ShowLines(*selection, 1);
}

void CBarScreenDlg::CopyProgram() {
    m_programs.CopyProgram(m_lbPrograms.GetCurSel());
}

void CBarScreenDlg::PasteProgram() {
    if (const std::optional<int> selection = m_programs.PasteProgram(m_lbPrograms.GetCurSel()))
        ShowLines(*selection, 1);
}

void CBarScreenDlg::MoveProgramUp() {
    const int s = m_lbPrograms.GetCurSel();
    ShowMoved(m_programs.MoveProgramUp(s), s - 1);
}

void CBarScreenDlg::MoveProgramDown() {
    const int s = m_lbPrograms.GetCurSel();
    ShowMoved(m_programs.MoveProgramDown(s), s + 1);
}

void CBarScreenDlg::ShowMoved(std::optional<int> selection, int wanted) {
    if (!selection)
        return;
    // The editor goes on showing the moved program.
    ShowLines(*selection, 0);
    // An empty program ends the list before itself: the editor then shows the program
    // selected instead, which is the one that receives what is typed.
    const int selected = m_lbPrograms.GetCurSel();
    if (selected >= 0 && selected != wanted)
        ShowSelectedProgram();
}

void CBarScreenDlg::TogglePowerOnProgram() {
    const std::optional<int> selection =
        m_programs.TogglePowerOnProgram(m_lbPrograms.GetCurSel(), m_prompt);
    if (!selection)
        return;
    // The program has left the list.
    m_bEditArmed = 0;
    ShowLines(*selection, 1);
}
