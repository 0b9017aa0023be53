#include "data/ProgramSlots.h"

#include "platform/MessageText.h"
#include "platform/UserPrompt.h"
#include "res/Strings.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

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

} // namespace

ProgramSlots::ProgramSlots() {
    std::memset(m_slots, 0, sizeof m_slots);
}

std::string ProgramSlots::RowText(int position) const {
    const ProgramRecord& record = m_slots[position];
    char text[41] = {};
    for (std::uint16_t i = 0; i < 40 && record.GetCellChar(i) != 0; ++i)
        text[i] = static_cast<char>(record.GetCellChar(i));
    char row[64]; // any int as its number, the colon, 40 bytes
    std::snprintf(row, sizeof row, str::kListRow, position + 1, text);
    return row;
}

int ProgramSlots::RebuildList(int selection) {
    m_nRows = 0;
    while (m_nRows < kMaxPrograms && !m_slots[m_nRows].IsEmpty())
        ++m_nRows;
    return Select(selection);
}

int ProgramSlots::RefreshListText(int selection) {
    return Select(selection);
}

std::optional<int> ProgramSlots::NewProgram(IUserPrompt& prompt) {
    const int n = m_nRows;
    if (n >= kMaxPrograms) {
        ShowFailure(prompt, Text(str::kListFull), Text(str::kNewProgramCaption));
        return std::nullopt;
    }
    m_slots[n].Clear();
    m_nRows = n + 1;
    return n;
}

void ProgramSlots::CloseUp(int position, bool clearWhole) {
    const int n = m_nRows;
    MoveSlotsUp(m_slots, position + 1, n - 1);
    if (clearWhole)
        m_slots[n - 1].Clear();
    else
        EmptyText(m_slots[n - 1]);
}

std::optional<int> ProgramSlots::CutProgram(int selection) {
    if (!IsRow(selection))
        return std::nullopt;
    m_slots[kSlotClipboard] = m_slots[selection];
    m_bClipValid = 1;
    m_bModified = 1;
    CloseUp(selection, false);
    return RebuildList(selection);
}

bool ProgramSlots::CopyProgram(int selection) {
    if (!IsRow(selection))
        return false;
    m_slots[kSlotClipboard] = m_slots[selection];
    m_bClipValid = 1;
    return true;
}

std::optional<int> ProgramSlots::PasteProgram(int selection) {
    if (!m_bClipValid)
        return std::nullopt;
    // No selection means an empty list: the paste goes into slot 0, with nothing to move.
    const int s = IsRow(selection) ? selection : 0;
    // On a full list the last program moves into slot 222, outside the list.
    MoveSlotsDown(m_slots, s, m_nRows - 1);
    m_slots[s] = m_slots[kSlotClipboard];
    m_bModified = 1;
    return RebuildList(s);
}

std::optional<int> ProgramSlots::MoveProgramUp(int selection) {
    if (!IsRow(selection) || selection == 0)
        return std::nullopt;
    std::swap(m_slots[selection - 1], m_slots[selection]);
    m_bModified = 1;
    return RebuildList(selection - 1);
}

std::optional<int> ProgramSlots::MoveProgramDown(int selection) {
    if (!IsRow(selection) || selection >= m_nRows - 1)
        return std::nullopt;
    std::swap(m_slots[selection], m_slots[selection + 1]);
    m_bModified = 1;
    return RebuildList(selection + 1);
}

std::optional<int> ProgramSlots::TogglePowerOnProgram(int selection, IUserPrompt& prompt) {
    const QString caption = Text(str::kPowerOnCaption);
    if (m_bPowerOn) {
        if (!AskYesNo(prompt, Text(str::kPowerOnCancel), caption))
            return std::nullopt;
        // The former power-on program can be pasted back from the clipboard slot.
        m_slots[kSlotClipboard] = m_slots[kSlotPowerOn];
        m_slots[kSlotPowerOn].Clear();
        m_bPowerOn = 0;
        m_bModified = 1;
        m_bClipValid = 1;
        return std::nullopt;
    }
    if (!IsRow(selection) || !AskYesNo(prompt, Text(str::kPowerOnSet), caption))
        return std::nullopt;
    m_slots[kSlotPowerOn] = m_slots[selection];
    CloseUp(selection, true);
    m_bPowerOn = 1;
    m_bModified = 1;
    return RebuildList(selection);
}
