#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// The tester's actions: what a person does with the main window, drawn at random with
// weights. An action holds only numbers; what they mean is decided when it is made (the line
// a row number falls on, the text a seed types), so that any part of a sequence can be made
// again on its own, which the shrinking of a failed sequence needs.
namespace model {

enum class ActionKind {
    ClickRow,  // a: the row
    ListKey,   // a: which key
    New,
    Cut,
    Copy,
    PasteProgram,
    MoveUp,
    MoveDown,
    PowerOn,   // the right-button double click on the window
    TypeKeys,  // seed: what is typed, one key a character
    TypeIme,   // seed: what an input method commits
    FillEdge,  // a: the edit's length in bytes the typing aims at, around 509
    PasteText, // seed: the clipboard's text
    Erase,     // a: Backspace or Delete
    Caret,     // a: which key, b: with Shift
    Colour,    // a: which radio
    DateFlag,
    ComboKey, // a: which list, b: which key
    Tick,     // a: how many
    RunToEnd, // ticks until no run is under way
    FileNew,
    FileOpen,
    Save,
    SaveAs,
    SendAll,
    SendFromHere,
    ResetScreen,
    InsertPlay,
    LivePlay,
    Convert, // seed: the text file and the steps in the dialog
    ScreenSettings, // seed: the steps in the bar screen dialog
    Replug,  // seed: the line's faults
    Restart, // the window closed and started again
    Count
};

struct Action {
    ActionKind kind;
    std::uint32_t a = 0, b = 0;
    std::uint32_t seed = 0; // the answers given during the action, and its own random content
    // Not 0 on actions that may save (not on closing, which also writes the settings): the
    // disk is full, and a file may grow to fullDisk - 1 bytes.
    std::uint32_t fullDisk = 0;
};

const char* Name(ActionKind kind);

// `count` actions drawn with the tester's weights from `seed`.
std::vector<Action> DrawActions(std::uint32_t seed, int count);

// One action as a line of text and back, for a failure's report and its replay.
std::string Format(const Action& a);
bool Parse(const std::string& text, Action& a);

} // namespace model
