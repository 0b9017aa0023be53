/*
 * Compares the window with the model and, on any difference, throws one Mismatch that lists what
 * was found. Check first gathers the window's own differences, from controls, members, record
 * bytes, files and the port, and throws them. The simulated screen is compared in CheckScreen,
 * which is reached only when the window agreed. Each stage has its own Differences object, filled
 * while comparing and emptied into the exception by Throw. StateSignature stands apart: it reads
 * the model alone and compares nothing.
 */
#include "model/Session.h"

#include "model/ModelWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <cstring>
#include <sstream>

// After every action the window's state must be the model's: the list's lines, selection and
// counters, the records byte for byte, the flags, the title, the editor panel, the files
// written, the port closed unless a run holds it, and what the screen holds.
namespace model {

namespace {

// Collects the differences of one check, and throws them all at its end.
class Differences {
public:
    // The window's value comes first and the model's second, as the message labels them by
    // position. The two types may differ as long as they compare with == and Show takes both.
    template <class A, class B> void Same(const char* what, const A& window, const B& model) {
        if (window == model)
            return;
        std::ostringstream d;
        d << what << ": the window has " << Show(window) << ", the model " << Show(model);
        m_found.push_back(d.str());
    }
    void Note(const std::string& text) { m_found.push_back(text); }
    bool Any() const { return !m_found.empty(); }
    void Throw() const {
        // With nothing found this returns quietly, so callers call it unconditionally at the end
        // of a stage.
        if (m_found.empty())
            return;
        std::string all;
        for (const std::string& d : m_found)
            all += (all.empty() ? "" : "; ") + d;
        throw Mismatch(all);
    }

private:
    // Strings are quoted so that an empty one or a trailing blank shows in the report. Other
    // values go through the stream, where a bool prints as 1 or 0 and an 8-bit integer would print
    // as a character; callers widen several number fields with int{} first.
    static std::string Show(const QString& s) { return "\"" + s.toStdString() + "\""; }
    static std::string Show(const std::string& s) { return "\"" + s + "\""; }
    template <class T> static std::string Show(const T& v) {
        std::ostringstream o;
        o << v;
        return o.str();
    }

    std::vector<std::string> m_found;
};

// Where two records first differ, as "byte n: a / b".
std::string FirstDifference(const std::uint8_t* window, const Record& model) {
    // The model's size bounds the loop, so the window's pointer must have at least that many bytes
    // behind it. If byte 2 is 5 in the window and 7 in the model, the result is "byte 2: 5 / 7";
    // equal records give an empty string.
    for (std::size_t i = 0; i < model.size(); ++i)
        if (window[i] != model[i])
            return "byte " + std::to_string(i) + ": " + std::to_string(window[i]) + " / " +
                   std::to_string(model[i]);
    return {};
}

// Names the first limit that n does not exceed, so the limits must be in ascending order. With {0,
// "empty"}, {1, "one"}, {9, "few"}, an n of 5 passes over the first two and gives "few"; a number
// above the last limit gives "more".
const char* Bucket(int n, std::initializer_list<std::pair<int, const char*>> limits) {
    for (const auto& [limit, name] : limits)
        if (n <= limit)
            return name;
    return "more";
}

} // namespace

void Session::Check() {
    const ModelWindow& w = *m_window;
    const Model& m = m_model;
    Differences d;

    QListWidget* list = w.Control<QListWidget>(1000);
    d.Same("lines", list->count(), static_cast<int>(m.shownLines.size()));
    d.Same("line count", list->count(), m.lines);
    // The shorter of the two lists bounds the loop. When the counts differ, that is already noted
    // above, and neither list is read past its end.
    for (int k = 0; k < std::min(list->count(), static_cast<int>(m.shownLines.size())); ++k)
        d.Same(("line " + std::to_string(k)).c_str(), list->item(k)->text(),
               m.shownLines[static_cast<std::size_t>(k)]);
    d.Same("selection", w.m_lbPrograms.GetCurSel(), m.sel);
    d.Same("item counter", w.Control<QLabel>(1024)->text(), m.panel.itemCount);
    d.Same("character counter", w.Control<QLabel>(1026)->text(), m.panel.charCount);

    // The loop runs over the model's records and not over the list's lines, so what is left in
    // slots after the last line must match too.
    for (std::size_t s = 0; s < m.records.size(); ++s) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&w.m_slots[s]);
        if (std::memcmp(bytes, m.records[s].data(), m.records[s].size()) != 0)
            d.Note("slot " + std::to_string(s) + " " + FirstDifference(bytes, m.records[s]));
    }

    d.Same("m_bModified", w.m_bModified, m.modified);
    d.Same("m_bUntitled", w.m_bUntitled, m.untitled);
    d.Same("m_bPowerOn", w.m_bPowerOn, m.powerOn);
    d.Same("m_bClipValid", w.m_bClipValid, m.clipValid);
    d.Same("m_bEditArmed", w.m_bEditArmed, m.editArmed);
    d.Same("m_nSendIndex", w.m_nSendIndex, m.sendIndex);
    d.Same("m_bDateTime", w.m_bDateTime, m.dateTime);
    d.Same("m_nColour", w.m_nColour, m.colour);
    d.Same("m_nScreenNo", int{w.m_nScreenNo}, int{m.screenNo});
    d.Same("m_nWidth", int{w.m_nWidth}, int{m.width});
    d.Same("m_szFilePath", std::string(w.m_szFilePath), m.filePath);
    d.Same("m_szWorkPath", std::string(w.m_szWorkPath), m.workPath);
    d.Same("title", w.windowTitle(), m.title);

    QLineEdit* edit = w.Control<QLineEdit>(1007);
    d.Same("edit", edit->text(), m.EditText());
    // QLineEdit gives a selection start of -1 when nothing is selected, hence the fallback to the
    // cursor. The anchor is the end of the range away from the caret: with characters 2 to 5
    // selected and the caret at 2, start is 2, end is 5 and the anchor is 5. Without a selection
    // all three are the same.
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int end = start + static_cast<int>(edit->selectedText().size());
    const int caret = edit->cursorPosition();
    d.Same("caret", caret, m.panel.caret);
    d.Same("anchor", caret == start ? end : start, m.panel.anchor);
    d.Same("entry mode list", w.Control<QComboBox>(1008)->currentIndex(), m.panel.mode);
    d.Same("speed list", w.Control<QComboBox>(1009)->currentIndex(), m.panel.speed);
    d.Same("speed list enabled", w.Control<QComboBox>(1009)->isEnabled(), m.panel.speedEnabled);
    d.Same("delay list", w.Control<QComboBox>(1011)->currentIndex(), m.panel.delay);
    d.Same("date check box", w.DateTimeBox()->isChecked(), m.panel.dateBox);
    d.Same("colour radio", w.ColourGroup()->checkedId(), m.panel.radio);

    for (const auto& [path, bytes] : m.written) {
        QFile f(QFile::decodeName(QByteArray::fromStdString(path)));
        // A file that can't be opened reads as empty, so it is reported as 0 bytes on disk
        // whenever the model expects contents.
        const std::string disk = f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "";
        if (disk != bytes)
            d.Note("file " + path + ": " + std::to_string(disk.size()) + " bytes on disk, " +
                   std::to_string(bytes.size()) + " expected");
    }
    // Only a run holds the port between commands.
    if (m.sendIndex < 0 && m_link->control->IsPortOpen())
        d.Note("the port is open with no run under way");
    // This must come before CheckScreen: that function throws its own differences, and the ones
    // gathered here would be lost with the local object.
    d.Throw();
    CheckScreen();
}

// The model's knowledge of the screen is partial. A program, count or width it holds no value for
// is left out of the comparison instead of counting as a difference.
void Session::CheckScreen() {
    const ScreenKnowledge& known = m_model.screen;
    Differences d;
    // The callback only collects differences; they are thrown after WithEngine has returned.
    m_link->line->WithEngine([&](ScreenEngine& engine) {
        const ScreenState& s = engine.State();
        for (std::uint16_t n = 0; n < known.programs.size(); ++n) {
            const ProgramRecord* held = s.Program(n);
            const std::optional<Record>& want = known.programs[n];
            if (!held || !want)
                continue;
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(held);
            if (std::memcmp(bytes, want->data(), want->size()) != 0)
                d.Note("screen program " + std::to_string(n) + " " +
                       FirstDifference(bytes, *want));
        }
        if (known.count)
            d.Same("screen's count", int{s.count}, *known.count);
        if (known.width)
            d.Same("screen's width", int{s.width}, *known.width);
        return 0;
    });
    if (d.Any()) {
        // What the screen heard last, for the report.
        const std::vector<QJsonObject> log = m_link->Log();
        // Keeps the last 80 entries: a log of 100 starts at index 20. The size is unsigned, so
        // without the test a shorter log would wrap round to a huge start and nothing would be
        // added.
        for (std::size_t i = log.size() > 80 ? log.size() - 80 : 0; i < log.size(); ++i)
            d.Note("\n    screen: " + QJsonDocument(log[i]).toJson(QJsonDocument::Compact).toStdString());
    }
    d.Throw();
}

// The state after an action in a few coarse classes, for counting how many the runs reached.
std::string Session::StateSignature() const {
    const Model& m = m_model;
    const int edited = static_cast<int>(JoinUnits(m.panel.edit).size());
    bool stale = false;
    // Stale means that some record from the first one after the list's lines up to index 222 is
    // not empty. The search stops at the first such record.
    for (int k = m.lines; k < 223 && !stale; ++k)
        stale = !IsEmpty(m.records[static_cast<std::size_t>(k)]);
    std::ostringstream sig;
    // The order of the tests decides overlapping cases: a single selected line counts as "first",
    // not "last". With 5 lines and selection 4 the signature begins "few last". Edit lengths 509
    // and 510 have names of their own, so that runs reaching the limit are counted apart from
    // merely long ones.
    sig << Bucket(m.lines, {{0, "empty"}, {1, "one"}, {9, "few"}, {221, "many"}, {222, "full"}})
        << (m.sel < 0 ? " none" : m.sel == 0 ? " first" : m.sel == m.lines - 1 ? " last" : " mid")
        << " text:"
        << Bucket(edited, {{0, "0"}, {40, "short"}, {508, "long"}, {509, "509"}, {510, "510"}})
        << (m.panel.caret != m.panel.anchor ? " range" : "") << (stale ? " stale" : "")
        << (m.clipValid ? " clip" : "") << (m.powerOn ? " power" : "")
        << (m.modified ? " modified" : "") << (m.untitled ? " untitled" : "")
        << (m.sendIndex >= 0 ? " sending" : "") << (m.panel.speedEnabled ? "" : " nospeed");
    return sig.str();
}

} // namespace model
