/*
 * Replays the conversion dialog step by step and predicts its questions, its failures and the file
 * it writes. The dialog starts from copies of the main window's values; key presses and clicks
 * change only what its controls show, and Convert takes that over into the held values. A
 * successful conversion closes the dialog, and its last question decides whether the main window
 * then opens the new file. Questions and failures must come in the window's own order, because
 * they are matched against the recorded events.
 */
#include "model/Model.h"

#include "model/DataFile.h"
#include "model/Texts.h"

// The text conversion: the dialog pre-set from the main window, the user's steps in it, the
// data file it writes, and the main window opening that file when the user says so.
namespace model {

namespace {

QString PathText(const std::string& path) {
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

// "/d/a.txt" gives "/d", "/a.txt" gives "/", and a bare "a.txt" gives ".".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The dialog's values and what its controls show.
struct ConvertDialog {
    // Set when the dialog opens and again by Convert; until then a choice lives in `shown` alone.
    ConvertChoice held;  // the members
    ConvertChoice shown; // the controls
    std::string textFile, outPath;
    bool convertEnabled = false;
    bool converted = false;
    bool open = true;
    bool resultOpen = false;

    // A value outside the list leaves it without a current entry, -1.
    static int Entry(int index, int count) { return index >= 0 && index < count ? index : -1; }
    void ShowMembers() {
        shown.screen = Entry(held.screen, 64);
        shown.width = Entry(held.width, 26);
        shown.mode = Entry(held.mode, 5);
        shown.speed = Entry(held.speed, 10);
        shown.delay = Entry(held.delay, 26);
        shown.date = held.date != 0;
        shown.colour = held.colour >= 0 && held.colour <= 3 ? held.colour : -1;
    }
    int* Combo(int id, int& count) {
        switch (id) {
        case 1030:
            count = 64;
            return &shown.screen;
        case 1033:
            count = 26;
            return &shown.width;
        case 1008:
            count = 5;
            return &shown.mode;
        case 1009:
            count = 10;
            return &shown.speed;
        // Any other id is taken as the delay list.
        default:
            count = 26;
            return &shown.delay;
        }
    }
};

} // namespace

void Model::TextConvert(const std::vector<DialogStep>& steps) {
    if (!SaveNeeded(text::kConvertQuestion, text::kConvertCaption))
        return;
    FromControls();
    ConvertDialog d;
    // The width list counts in steps of 16 from 80: width 128 gives entry 3, and Convert turns 3
    // back into (3 + 5) * 16 = 128. The division rounds down, so 130 also gives entry 3.
    d.held = {screenNo, width / 16 - 5, panel.mode, panel.speed, panel.delay, dateTime, colour};
    d.outPath = workPath;
    d.ShowMembers();

    for (const DialogStep& step : steps) {
        if (!d.open)
            break;
        switch (step.kind) {
        case DialogStep::Combo: {
            int count = 0;
            int* entry = d.Combo(step.id, count);
            *entry = ComboAfterKey(*entry, count, step.key);
            break;
        }
        case DialogStep::Radio:
            d.shown.colour = step.id;
            break;
        case DialogStep::Date:
            d.shown.date = !d.shown.date;
            break;
        case DialogStep::Tick:
            // The main window's tick runs while the dialog is open; the dialog's own copies do not
            // follow it.
            Tick();
            break;
        case DialogStep::Browse: {
            // Before a file is chosen, outPath still holds the working folder itself, so it is
            // used without cutting off a name.
            const std::string folder = d.textFile.empty() ? d.outPath : FolderOf(d.textFile);
            const std::string chosen =
                Ask(::Prompt::OpenFile, text::kTextFilter, {}, PathText(folder)).path.toUtf8().toStdString();
            if (chosen.empty())
                break;
            // Sizes are UTF-8 bytes, not characters. A refused path leaves an earlier choice and
            // the Convert button as they were.
            if (chosen.size() > 255 || OutputPath(chosen).size() > 255) {
                Failure(text::kPathTooLong, text::kAutoConvertCaption, PathText(chosen));
                break;
            }
            d.textFile = chosen;
            // Puts the controls back to the held values, so choices made since the dialog opened
            // or since the last Convert are lost when a file is chosen.
            d.ShowMembers();
            d.outPath = OutputPath(chosen);
            d.convertEnabled = true;
            break;
        }
        case DialogStep::Convert: {
            if (!d.convertEnabled)
                break;
            d.held = d.shown;
            // Compared before anything is read or written, since writing would replace the text
            // being converted.
            if (disk.sameFile(d.textFile, d.outPath)) {
                Failure(text::kConvertOntoItself, text::kAutoConvertCaption, PathText(d.textFile));
                break;
            }
            const std::optional<std::string> bytes = disk.read(d.textFile);
            if (!bytes) {
                Failure(text::kOpenTextFailed, text::kAutoConvertCaption, PathText(d.textFile));
                // Convert stays disabled until another file is chosen; the other failures leave it
                // enabled.
                d.convertEnabled = false;
                break;
            }
            ListFile file;
            file.screenNo = static_cast<std::uint16_t>(d.held.screen);
            file.width = static_cast<std::uint16_t>((d.held.width + 5) * 16);
            file.list = ConvertText(*bytes, d.held);
            // The text is already converted here, but a refused replacement writes nothing and
            // keeps the dialog open.
            if (disk.exists(d.outPath) &&
                !Question(text::kReplaceQuestion, text::kAutoConvertCaption, PathText(d.outPath)))
                break;
            if (!Write(d.outPath, FileImage(file))) {
                Failure(text::kCreateFailed, text::kAutoConvertCaption, PathText(d.outPath));
                break;
            }
            d.converted = true;
            d.resultOpen =
                Question(text::kConvertDone, text::kAutoConvertCaption, PathText(d.outPath));
            d.open = false;
            break;
        }
        case DialogStep::Abandon:
        case DialogStep::Escape:
        case DialogStep::CloseBox:
        case DialogStep::Ok: // the dialog has neither OK nor Cancel: never drawn for it
        case DialogStep::Cancel:
            d.open = false;
            break;
        }
    }

    // Also reached when the steps run out with the dialog still open.
    if (!d.resultOpen) {
        // The list's own file was replaced: it is saved nowhere now.
        if (d.converted && !untitled && disk.sameFile(filePath, d.outPath))
            modified = 1;
        return;
    }
    Abandon();
    m_autoOpen = 1;
    ResetListFlags();
    // DeriveWorkPath and FileOpen take no path, so filePath is set before both.
    filePath = d.outPath;
    DeriveWorkPath();
    FileOpen();
}

} // namespace model
