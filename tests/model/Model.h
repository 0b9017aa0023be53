#pragma once

#include "model/Events.h"
#include "model/Glyphs.h"
#include "model/Record.h"
#include "model/TextConversion.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A small model of the main window, written from the behaviour the window must have and
// independent of its code: the 225 slots, the list's lines and selection, the flags, the
// editor panel, the file, the title, the sending run and what the screen must hold. After
// the tester has made an action on the real window, the model makes the same action against
// the events the window produced (the line's results, the user's answers): every call and
// every question must be one the model expects at that point, and afterwards the window's
// state must be the model's.
namespace model {

// A difference between what the window did and what the model expects.
struct Mismatch : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What the model needs to know of the disk; the tester answers from the real file system.
struct Disk {
    // The bytes of a regular file; nothing when there is none to open there.
    std::function<std::optional<std::string>(const std::string&)> read;
    // Whether a file of `size` bytes can be written at the path now (a full disk, a folder
    // that cannot be written or does not exist).
    std::function<bool(const std::string& path, std::size_t size)> canWrite;
    std::function<bool(const std::string&)> exists;
    std::function<bool(const std::string&, const std::string&)> sameFile;
};

// The current entry of a drop-down list of `count` entries after a key pressed on it, as Qt's
// list moves it: down from none goes to the first entry, up from none stays.
int ComboAfterKey(int current, int count, int key);

// One step the tester takes inside a dialog: the conversion dialog, or the bar screen
// dialog (its lists, a tick, OK, Cancel or Escape).
struct DialogStep {
    enum Kind { Combo, Radio, Date, Browse, Convert, Abandon, Escape, CloseBox, Tick, Ok, Cancel };
    Kind kind;
    int id = 0;  // Combo: the list's id; Radio: the position
    int key = 0; // Combo: the key pressed on it
};

// The editor panel as the user sees it.
struct Panel {
    Units edit;                     // the edit's text
    int caret = 0, anchor = 0;      // in characters
    int mode = -1, speed = -1, delay = -1; // the lists' current entries
    bool speedEnabled = true;
    bool dateBox = false;
    int radio = -1; // the checked colour, -1 none
    QString charCount = "000";
    QString itemCount = "000";
};

// What the screen holds, as far as calls that succeeded tell.
struct ScreenKnowledge {
    std::array<std::optional<Record>, 224> programs; // by program number
    std::optional<int> count;
    std::optional<int> width;
    void Plugged(); // a screen with nothing stored
};

class Model {
public:
    // ---- State, under the names the window gives its members
    std::array<Record, 225> records{};
    int lines = 0;        // the list's lines
    int sel = -1;         // the selected line
    std::vector<QString> shownLines;
    int clipValid = 0, powerOn = 0, modified = 0, untitled = 1, editArmed = 0;
    int dateTime = 0, colour = -1; // the window's members exchanged with the controls
    std::uint16_t screenNo = 0, width = 128, commPort = 1;
    std::string filePath, workPath, lastFile;
    QString title;
    Panel panel;
    int sendIndex = -1;
    ScreenKnowledge screen;
    // The files the window has written, with the bytes each must hold now.
    std::map<std::string, std::string> written;

    Disk disk;
    std::string home; // the default working folder

    // ---- The session: the events of one action, replayed in order
    void Begin(const EventLog& log);
    void End(); // every event was expected

    // A window started with the stored settings (empty: none stored).
    void Start(const std::string& storedWorkPath, const std::string& storedLastFile);
    // The window closed by its close box; true when it closed.
    bool Close();

    // ---- The list
    void ClickRow(int row);
    void ListKey(int key);
    void NewProgram();
    void CutProgram();
    void CopyProgram();
    void PasteProgram();
    void MoveProgramUp();
    void MoveProgramDown();
    void RightDoubleClick();

    // ---- The editor panel
    // Text put in at the caret: typed (one character a key), committed by an input method
    // (after a preedit when `preedit`) or pasted.
    void Insert(const std::u32string& text, bool preedit = false);
    void Paste(const std::u32string& clipboard);
    void Erase(bool backwards); // Backspace, Delete
    void MoveCaret(int caret, int anchor);
    void ComboKey(int id, int key);
    void ClickColour(int position);
    void ClickDate();

    // ---- The tick, the files, the sending, the conversion
    void Tick();
    void FileNew();
    void FileOpen();
    bool FileSave();
    bool FileSaveAs();
    void SendAll();
    void SendFromCurrent();
    void ResetScreen();
    void InsertPlay();
    void LivePlay();
    void TextConvert(const std::vector<DialogStep>& steps);
    void ScreenSettings(const std::vector<DialogStep>& steps);

    // The line of list position k as the list shows it.
    QString LineOf(int k) const;
    QString EditText() const;

private:
    // Replay
    PromptReply Ask(::Prompt::Kind kind, const QString& text, const QString& caption,
                    const QString& folder = {}, const QString& name = {});
    bool Call(const std::string& entry);
    bool Question(const char* text, const char* caption, const QString& arg = {});
    void Failure(const char* text, const char* caption, const QString& arg = {});

    // List
    void ShowLines(int selection, int showAlways);
    void RebuildList(int selection, int showAlways);
    void ShowSelectedProgram();
    void ShowProgram(int slot);
    void ShowItemCount();

    // Editor
    void SetEditText(const std::string& bytes);
    void OnTextChange();
    void OnAttributeChange();
    void ToControls();   // UpdateData(false)
    void FromControls(); // UpdateData(true)
    void IdleStep();
    // Replaces the selected characters (if any) with `units`; true when the text changed.
    bool ReplaceSelection(const Units& units);
    int CaretByte() const { return BytePosition(panel.edit, panel.caret); }

    // Files
    void ResetListFlags();
    void DeriveWorkPath();
    void SetTitle(bool opened);
    void ReadListFile(const std::string& path, bool silent);
    bool SaveNeeded(const char* question, const char* caption);
    bool Write(const std::string& path, const std::string& bytes);

    // Sending
    void SendingStep();
    bool SendOne(int number, const Record& r);
    bool Finish();
    bool Reset();
    void Play(bool live);
    void Abandon();
    std::string Target(const char* method) const;
    std::string RecordArg(const Record& r) const;

    const EventLog* m_log = nullptr;
    std::size_t m_next = 0;
    int m_busy = 0;
    int m_autoOpen = 0;
};

} // namespace model
