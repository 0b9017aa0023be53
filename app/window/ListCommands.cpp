#include "app/BarScreenDlg.h"

#include "platform/UserPrompt.h"
#include "res/Strings.h"

#include <cstdio>
#include <utility>

namespace {

// "%03d:%s" with the first 40 bytes of the text, cut even inside a double-byte character.
void AppendLine(CListBox& list, int number, const ProgramRecord& record) {
    char text[41] = {};
    for (std::uint16_t i = 0; i < 40 && record.GetCellChar(i) != 0; ++i)
        text[i] = static_cast<char>(record.GetCellChar(i));
    char line[48];
    std::snprintf(line, sizeof line, str::kListLine, number, text);
    list.AddString(line);
}

// Slots a to b move up by one: slot k goes into slot k - 1, in increasing order.
void MoveSlotsUp(ProgramRecord* records, int a, int b) {
    for (int k = a; k <= b; ++k)
        records[k - 1] = records[k];
}

// Slots a to b move down by one: slot k goes into slot k + 1, in decreasing order.
void MoveSlotsDown(ProgramRecord* records, int a, int b) {
    for (int k = b; k >= a; --k)
        records[k + 1] = records[k];
}

// Empties the text only: the attributes and the colours stay.
void EmptyText(ProgramRecord& record) {
    const char none[ProgramRecord::kCells] = {};
    record.SetText(none);
}

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

void CBarScreenDlg::RebuildList(int selection, int showAlways) {
    m_lbPrograms.ResetContent();
    for (int k = 0; k < kMaxPrograms && !m_slots[k].IsEmpty(); ++k)
        AppendLine(m_lbPrograms, k + 1, m_slots[k]);
    SelectAfterRebuild(selection, showAlways);
}

void CBarScreenDlg::RefreshListText(int selection, int showAlways) {
    const int n = m_lbPrograms.GetCount();
    m_lbPrograms.ResetContent();
    for (int k = 0; k < n; ++k)
        AppendLine(m_lbPrograms, k + 1, m_slots[k]);
    SelectAfterRebuild(selection, showAlways);
}

void CBarScreenDlg::SelectAfterRebuild(int selection, int showAlways) {
    const int n = m_lbPrograms.GetCount();
    if (selection >= n)
        selection = n - 1;
    m_lbPrograms.SetCurSel(selection);
    m_stItemCount.SetWindowText(QString::asprintf(str::kCountFormat, n));
    if (m_lbPrograms.GetCurSel() < 0 || showAlways)
        ShowSelectedProgram();
}

void CBarScreenDlg::NewProgram() {
    const int n = m_lbPrograms.GetCount();
    if (n >= kMaxPrograms) {
        ShowFailure(m_prompt, Text(str::kListFull), Text(str::kNewProgramCaption));
        return;
    }
    char line[16];
    std::snprintf(line, sizeof line, str::kListLineNew, n + 1);
    m_lbPrograms.AddString(line);
    m_slots[n].Clear();
    m_lbPrograms.SetCurSel(n);
    m_bEditArmed = 0;
    ShowProgram(n);
    m_stItemCount.SetWindowText(QString::asprintf(str::kCountFormat, n + 1));
    // Not a change yet: the new program counts once the user types into it.
}

void CBarScreenDlg::CutProgram() {
    const int s = m_lbPrograms.GetCurSel();
    if (s < 0)
        return;
    const int n = m_lbPrograms.GetCount();
    m_slots[kSlotClipboard] = m_slots[s];
    m_bClipValid = 1;
    m_bModified = 1;
    MoveSlotsUp(m_slots, s + 1, n - 1);
    EmptyText(m_slots[n - 1]);
    RebuildList(s, 1);
}

void CBarScreenDlg::CopyProgram() {
    const int s = m_lbPrograms.GetCurSel();
    if (s < 0)
        return;
    m_slots[kSlotClipboard] = m_slots[s];
    m_bClipValid = 1;
}

void CBarScreenDlg::PasteProgram() {
    if (!m_bClipValid)
        return;
    const int n = m_lbPrograms.GetCount();
    // No selection means an empty list: the paste goes into slot 0, with nothing to move.
    const int s = m_lbPrograms.GetCurSel() < 0 ? 0 : m_lbPrograms.GetCurSel();
    // On a full list the last program moves into slot 222, outside the list.
    MoveSlotsDown(m_slots, s, n - 1);
    m_slots[s] = m_slots[kSlotClipboard];
    RebuildList(s, 1);
    m_bModified = 1;
}

void CBarScreenDlg::MoveProgramUp() {
    const int s = m_lbPrograms.GetCurSel();
    if (s <= 0)
        return;
    std::swap(m_slots[s - 1], m_slots[s]);
    m_bModified = 1;
    RebuildList(s - 1, 0);
    // An empty program ends the list before itself: the editor then shows the program
    // selected instead, which is the one that receives what is typed.
    const int selected = m_lbPrograms.GetCurSel();
    if (selected >= 0 && selected != s - 1)
        ShowSelectedProgram();
}

void CBarScreenDlg::MoveProgramDown() {
    const int s = m_lbPrograms.GetCurSel();
    const int n = m_lbPrograms.GetCount();
    if (s < 0 || s >= n - 1)
        return;
    std::swap(m_slots[s], m_slots[s + 1]);
    m_bModified = 1;
    RebuildList(s + 1, 0);
    const int selected = m_lbPrograms.GetCurSel();
    if (selected >= 0 && selected != s + 1)
        ShowSelectedProgram();
}

void CBarScreenDlg::TogglePowerOnProgram() {
    const QString caption = Text(str::kPowerOnCaption);
    if (m_bPowerOn) {
        if (!AskYesNo(m_prompt, Text(str::kPowerOnCancel), caption))
            return;
        // The former power-on program can be pasted back from the clipboard slot.
        m_slots[kSlotClipboard] = m_slots[kSlotPowerOn];
        m_slots[kSlotPowerOn].Clear();
        m_bPowerOn = 0;
        m_bModified = 1;
        m_bClipValid = 1;
        return;
    }
    const int n = m_lbPrograms.GetCount();
    const int s = m_lbPrograms.GetCurSel();
    if (n < 1 || s < 0)
        return;
    if (!AskYesNo(m_prompt, Text(str::kPowerOnSet), caption))
        return;
    m_slots[kSlotPowerOn] = m_slots[s];
    MoveSlotsUp(m_slots, s + 1, n - 1);
    m_slots[n - 1].Clear();
    m_bPowerOn = 1;
    m_bModified = 1;
    m_bEditArmed = 0;
    RebuildList(s, 1);
}
