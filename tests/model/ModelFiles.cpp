/*
 * Runs the file commands on the model's state alone. Write keeps the bytes in `written`, by path,
 * once `disk` agrees to them. FileNew and FileOpen pass through SaveNeeded before they touch the
 * list, and ReadListFile falls back to FileNew when the bytes cannot be read or parsed. Start sets
 * every flag first and ends in a silent FileOpen, so a launch ends with the last file or with a
 * new list.
 */
#include "model/Model.h"

#include "model/DataFile.h"
#include "model/Texts.h"

// Start-up, closing and the file commands: the data file written and read, the working
// folder, the title, and the save questions (answered Yes, a save that does not happen stops
// the command that asked).
namespace model {

namespace {

constexpr std::size_t kLongestPath = 255;

QString PathText(const std::string& path) {
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

std::string Bytes(const QString& path) {
    return path.toUtf8().toStdString();
}

std::string NonamePath(const std::string& work) {
    return work + (work.empty() || work.back() != '/' ? "/" : "") + text::kNoname;
}

} // namespace

void Model::ResetListFlags() {
    untitled = 1;
    modified = 0;
    editArmed = 0;
    clipValid = 0;
    powerOn = 0;
}

// Keeps everything before the last slash: "/a/b.x" gives "/a". For "/b.x" the cut would be 0 and
// the folder empty, so it becomes 1 and the folder "/".
void Model::DeriveWorkPath() {
    std::size_t cut = filePath.size() > 1 ? filePath.find_last_of('/') : std::string::npos;
    if (cut == 0)
        cut = 1;
    workPath = filePath.substr(0, cut);
}

void Model::SetTitle(bool opened) {
    title = QString::fromUtf8(text::kAppTitle) + (opened ? " - [" : "  [") + PathText(filePath) +
            "]";
}

void Model::Start(const std::string& storedWorkPath, const std::string& storedLastFile) {
    records.fill(Cleared());
    lines = 0;
    sel = -1;
    shownLines.clear();
    panel = Panel();
    dateTime = 0;
    colour = -1;
    ToControls(); // the first exchange, before the lists are filled
    workPath = storedWorkPath.empty() ? home : storedWorkPath;
    filePath = storedLastFile;
    colour = 0;
    // Clears modified before FileOpen runs, otherwise the launch would begin with a save question.
    ResetListFlags();
    // Makes the FileOpen below take filePath without a dialog and keep its failures quiet.
    m_autoOpen = 1;
    sendIndex = -1;
    m_busy = 0;
    FileOpen();
}

bool Model::Close() {
    if (modified && Question(text::kExitQuestion, text::kExitCaption) && !FileSave())
        return false;
    lastFile = filePath;
    Abandon();
    return true;
}

// True means the command may go on: nothing was modified, the answer was No, or the save
// succeeded. The && chain asks only for a modified list and saves only after a Yes.
bool Model::SaveNeeded(const char* question, const char* caption) {
    return !(modified && Question(question, caption) && !FileSave());
}

bool Model::Write(const std::string& path, const std::string& bytes) {
    if (!disk.canWrite(path, bytes.size()))
        return false;
    written[path] = bytes;
    return true;
}

void Model::FileNew() {
    if (!SaveNeeded(text::kNewQuestion, text::kNewCaption))
        return;
    // Slot 223 is left as it is; ResetListFlags turns powerOn off instead.
    for (int k = 0; k < 222; ++k)
        records[static_cast<std::size_t>(k)] = Cleared();
    RebuildList(-1, 0);
    records[224] = Cleared();
    ResetListFlags();
    screenNo = 0;
    width = 128;
    ShowProgram(0);
    const std::string noname = NonamePath(workPath);
    if (noname.size() > kLongestPath) {
        if (!m_autoOpen)
            Failure(text::kPathTooLong, text::kNewCaption, PathText(noname));
        filePath.clear();
    } else {
        filePath = noname;
    }
    SetTitle(false);
}

void Model::FileOpen() {
    const bool silent = m_autoOpen != 0;
    std::string path;
    if (SaveNeeded(text::kOpenQuestion, text::kOpenCaption)) {
        if (silent) {
            path = filePath;
        } else {
            path = Bytes(Ask(::Prompt::OpenFile, text::kOpenFilter, {}, PathText(workPath)).path);
            if (path.size() > kLongestPath) {
                Failure(text::kPathTooLong, text::kOpenCaption, PathText(path));
                path.clear();
            }
        }
        // A silent open reads even an empty path, so that a failed read still reaches FileNew. In
        // the dialog case an empty path means cancelled or too long, and the list stays.
        if (silent || !path.empty())
            ReadListFile(path, silent);
    }
    // Cleared last, because FileNew, reached through ReadListFile, still looks at it before
    // reporting a path that is too long.
    m_autoOpen = 0;
}

void Model::ReadListFile(const std::string& path, bool silent) {
    const std::optional<std::string> bytes = disk.read(path);
    if (!bytes) {
        if (!silent)
            Failure(text::kReadFailed, text::kOpenCaption, PathText(path));
        // After a No to the open question modified is still 1, so FileNew asks its own save
        // question here.
        FileNew();
        return;
    }
    const std::optional<ListFile> file = ParseImage(*bytes);
    if (!file) {
        if (!silent)
            Failure(text::kNotValid, text::kOpenCaption);
        FileNew();
        return;
    }
    filePath = path;
    DeriveWorkPath();
    screenNo = file->screenNo;
    width = file->width;
    powerOn = static_cast<int>(file->powerOnFlag);
    if (file->powerOnFlag != 0)
        records[223] = file->powerOn;
    // The slots beyond the file's list are cleared too, or RebuildList would count programs left
    // from the previous list.
    for (std::size_t k = 0; k < 222; ++k)
        records[k] = k < file->list.size() ? file->list[k] : Cleared();
    untitled = 0;
    modified = 0;
    RebuildList(0, 1);
    SetTitle(true);
}

bool Model::FileSave() {
    if (untitled)
        return FileSaveAs();
    ListFile file;
    file.screenNo = screenNo;
    file.width = width;
    file.powerOnFlag = static_cast<std::uint32_t>(powerOn);
    file.powerOn = records[223];
    file.list.assign(records.begin(), records.begin() + lines);
    if (!Write(filePath, FileImage(file))) {
        Failure(text::kSaveFailed, text::kSaveCaption, PathText(filePath));
        return false;
    }
    modified = 0;
    untitled = 0;
    SetTitle(true);
    return true;
}

bool Model::FileSaveAs() {
    const std::string path = Bytes(
        Ask(::Prompt::SaveFile, text::kSaveFilter, {}, PathText(workPath), PathText(filePath)).path);
    if (path.empty())
        return false;
    if (path.size() > kLongestPath) {
        Failure(text::kPathTooLong, text::kSaveCaption, PathText(path));
        return false;
    }
    filePath = path;
    DeriveWorkPath();
    // Must be 0 before FileSave, which would otherwise come straight back here and ask for a name
    // again.
    untitled = 0;
    return FileSave();
}

} // namespace model
