/*
 * Keeps the program list in fixed record slots and derives everything shown from them. Commands
 * that move records finish in RebuildList, which counts the lines again, clamps the selection and
 * passes it to ShowLines for the texts and the editor. NewProgram is the exception and adds its
 * line by hand. The clipboard and the power-on program live in slots of the same array, so cut,
 * copy, paste and the power-on switch are plain record copies.
 */
#include "model/Model.h"

#include "model/Texts.h"

#include <Qt>

#include <utility>

// The list's rules: the slots, the lines up to the first empty program, the selection each
// command leaves and what the editor shows afterwards.
namespace model {

namespace {

// Slots 0 to 221 are the list. Slot 222 lies between it and the power-on slot, so PasteProgram can
// shift a full list by one without touching slot 223.
constexpr int kMaxPrograms = 222;
constexpr int kPowerOnSlot = 223;
constexpr int kClipboardSlot = 224;

} // namespace

QString Model::LineOf(int k) const {
    const std::string text = TextBytes(records[static_cast<std::size_t>(k)]).substr(0, 40);
    return QString::asprintf("%03d:", k + 1) + Shown(text);
}

void Model::ShowItemCount() {
    panel.itemCount = QString::number(lines);
}

// A selection outside the lines becomes -1. With showAlways 0 and a valid selection the editor is
// left alone, and the caller must refresh it if needed.
void Model::ShowLines(int selection, int showAlways) {
    shownLines.clear();
    for (int k = 0; k < lines; ++k)
        shownLines.push_back(LineOf(k));
    sel = selection >= 0 && selection < lines ? selection : -1;
    ShowItemCount();
    if (sel < 0 || showAlways)
        ShowSelectedProgram();
}

void Model::RebuildList(int selection, int showAlways) {
    lines = 0;
    while (lines < kMaxPrograms && !IsEmpty(records[static_cast<std::size_t>(lines)]))
        ++lines;
    // Cutting the last of five programs passes 4 while lines is now 4, so row 3 is selected. With
    // no lines left the result is -1.
    if (selection >= lines)
        selection = lines - 1;
    ShowLines(selection, showAlways);
}

void Model::ClickRow(int row) {
    if (row < 0 || row >= lines || row == sel)
        return;
    sel = row;
    ShowSelectedProgram();
}

void Model::ListKey(int key) {
    if (lines == 0)
        return;
    int row = sel;
    switch (key) {
    case Qt::Key_Down:
        row = sel < 0 ? 0 : std::min(sel + 1, lines - 1);
        break;
    case Qt::Key_Up:
        row = sel < 0 ? 0 : std::max(sel - 1, 0);
        break;
    case Qt::Key_Home:
        row = 0;
        break;
    case Qt::Key_End:
        row = lines - 1;
        break;
    default:
        break;
    }
    ClickRow(row);
}

void Model::NewProgram() {
    const int n = lines;
    if (n >= kMaxPrograms) {
        Failure(text::kListFull, text::kNewProgramCaption);
        return;
    }
    // RebuildList would stop at this empty record and drop the line again, so the line is appended
    // directly.
    records[static_cast<std::size_t>(n)] = Cleared();
    lines = n + 1;
    shownLines.push_back(LineOf(n));
    sel = n;
    editArmed = 0;
    ShowProgram(n);
    ShowItemCount();
}

void Model::CutProgram() {
    const int s = sel;
    if (s < 0 || s >= lines)
        return;
    records[kClipboardSlot] = records[static_cast<std::size_t>(s)];
    clipValid = 1;
    modified = 1;
    for (int k = s + 1; k < lines; ++k)
        records[static_cast<std::size_t>(k - 1)] = records[static_cast<std::size_t>(k)];
    // After the shift the last program stands in two slots; emptying the last one keeps it from
    // being counted twice.
    PutText(records[static_cast<std::size_t>(lines - 1)], "");
    RebuildList(s, 1);
}

void Model::CopyProgram() {
    if (sel < 0 || sel >= lines)
        return;
    records[kClipboardSlot] = records[static_cast<std::size_t>(sel)];
    clipValid = 1;
}

void Model::PasteProgram() {
    if (!clipValid)
        return;
    const int s = sel >= 0 && sel < lines ? sel : 0;
    // Runs from the end down, so each record is copied before its slot is overwritten.
    for (int k = lines - 1; k >= s; --k)
        records[static_cast<std::size_t>(k + 1)] = records[static_cast<std::size_t>(k)];
    records[static_cast<std::size_t>(s)] = records[kClipboardSlot];
    modified = 1;
    RebuildList(s, 1);
}

// A move goes on showing the moved program; when an empty program ended the list before
// it, the editor shows the program selected instead.
void Model::MoveProgramUp() {
    const int s = sel;
    if (s <= 0 || s >= lines)
        return;
    std::swap(records[static_cast<std::size_t>(s - 1)], records[static_cast<std::size_t>(s)]);
    modified = 1;
    RebuildList(s - 1, 0);
    // With four lines and the last one empty, moving it up puts the empty record in slot 2: lines
    // becomes 2 and sel 1, not 2, so the editor needs a refresh. For sel -1 ShowLines has already
    // done it.
    if (sel >= 0 && sel != s - 1)
        ShowSelectedProgram();
}

void Model::MoveProgramDown() {
    const int s = sel;
    if (s < 0 || s >= lines - 1)
        return;
    std::swap(records[static_cast<std::size_t>(s)], records[static_cast<std::size_t>(s + 1)]);
    modified = 1;
    RebuildList(s + 1, 0);
    if (sel >= 0 && sel != s + 1)
        ShowSelectedProgram();
}

void Model::RightDoubleClick() {
    if (powerOn) {
        if (!Question(text::kPowerOnCancel, text::kPowerOnCaption))
            return;
        // The program goes to the clipboard, not back into the list, so the lines stay as they are
        // and PasteProgram can bring it back.
        records[kClipboardSlot] = records[kPowerOnSlot];
        records[kPowerOnSlot] = Cleared();
        powerOn = 0;
        modified = 1;
        clipValid = 1;
        return;
    }
    // Taken before the question, because a tick inside it may advance a sending run and move sel.
    const int s = sel;
    if (s < 0 || s >= lines || !Question(text::kPowerOnSet, text::kPowerOnCaption))
        return;
    const int n = lines;
    records[kPowerOnSlot] = records[static_cast<std::size_t>(s)];
    for (int k = s + 1; k < n; ++k)
        records[static_cast<std::size_t>(k - 1)] = records[static_cast<std::size_t>(k)];
    records[static_cast<std::size_t>(n - 1)] = Cleared();
    powerOn = 1;
    modified = 1;
    editArmed = 0;
    RebuildList(s, 1);
}

} // namespace model
