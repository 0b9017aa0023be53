#pragma once

#include "data/ProgramRecord.h"

#include <optional>
#include <string>

class IUserPrompt;

// The 225 program slots and the list's rules over them. Slots 0-221 are the list (position k
// is slot k); 222 takes the program that a paste into a full list pushes out; 223 holds the
// power-on program while m_bPowerOn is set, 224 the clipboard program while m_bClipValid is.
// The list's rows are counted here, not derived afresh: a rebuild ends them before the first
// empty program, while a new program is listed with its text still empty.
// The editing operations take the selected position (negative for none) and give the
// selection they leave, or nothing when the command does not apply; whoever shows the list
// shows their outcome. Programs move by whole-record copies.
class ProgramSlots {
public:
    static constexpr int kSlots = 225;
    static constexpr int kMaxPrograms = 222;
    static constexpr int kSlotPushedOut = 222;
    static constexpr int kSlotPowerOn = 223;
    static constexpr int kSlotClipboard = 224;

    ProgramSlots(); // every slot cleared, no rows, no flag set

    ProgramRecord m_slots[kSlots];
    int m_bClipValid = 0;
    int m_bPowerOn = 0;
    // Unsaved changes: of the list, and of what travels with it in its file.
    int m_bModified = 0;

    // The number of rows: the count that is saved and sent.
    int GetCount() const { return m_nRows; }
    // Row `position` in the program's code page: "%03d:%s" with the number counted from 1
    // and the first 40 bytes of the text, cut even inside a double-byte character.
    std::string RowText(int position) const;

    // The rows anew: slots 0 up to the first empty program, at most 222. Gives `selection`,
    // or the last row when it is not below the count (-1 for no rows).
    int RebuildList(int selection);
    // The same number of rows, empty programs included, after a text has changed.
    int RefreshListText(int selection);

    // An empty program appended to the list; on a full list the user is told and nothing
    // changes. A new program is no change yet: it counts once text is typed into it.
    std::optional<int> NewProgram(IUserPrompt& prompt);
    std::optional<int> CutProgram(int selection);
    // False when nothing is selected; the selection stays as it is.
    bool CopyProgram(int selection);
    // The clipboard program inserted before the selected one (at 0 with none selected).
    std::optional<int> PasteProgram(int selection);
    std::optional<int> MoveProgramUp(int selection);
    std::optional<int> MoveProgramDown(int selection);
    // Asks, then cancels the power-on program (into the clipboard slot; the list keeps its
    // rows and nothing is given) or makes the selected program the power-on program (it
    // leaves the list, which closes up).
    std::optional<int> TogglePowerOnProgram(int selection, IUserPrompt& prompt);

private:
    bool IsRow(int position) const { return position >= 0 && position < m_nRows; }
    int Select(int selection) const { return selection >= m_nRows ? m_nRows - 1 : selection; }
    // Takes the program at `position` out of the list: the slots behind it move up, and the
    // last row's slot loses its text (with `clearWhole`, everything).
    void CloseUp(int position, bool clearWhole);

    int m_nRows = 0;
};
