/*
 * Models the editor panel: a selected program is shown in the controls, and each change there goes
 * back into its record. Text edits pass through ReplaceSelection or Erase and then OnTextChange,
 * which stores the text; the lists and the date box go through OnAttributeChange. The editArmed
 * flag separates text set by the program from text changed by the user. Caret and anchor count
 * characters while colours are kept per byte, so BytePosition converts between them.
 */
#include "model/Model.h"

#include <Qt>

#include <algorithm>

// The editor panel: showing a program, storing each change into the selected slot, the
// colour rule and the idle step in which the colour buttons follow the caret.
namespace model {

namespace {

constexpr int kStoredBytes = 509;

// The longest run of whole characters from the start that fits the editor's 509 bytes.
std::string Stored(const Units& units) {
    std::string out;
    for (const std::string& u : units) {
        // Stops at the first character that does not fit: after 508 bytes a two-byte one is left
        // out, and so is everything behind it, even a single byte.
        if (out.size() + u.size() > kStoredBytes)
            break;
        out += u;
    }
    return out;
}

Units Filtered(const std::u32string& text) {
    Units units;
    for (char32_t cp : text) {
        // Control characters must go before GbkOf, which throws on them.
        if (cp < 0x20)
            continue;
        const std::string gbk = GbkOf(cp);
        if (!gbk.empty())
            units.push_back(gbk);
    }
    return units;
}

} // namespace

int ComboAfterKey(int current, int count, int key) {
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        // Page keys move one entry like the arrows, and both ends hold: in a list of 5, down from
        // 4 stays at 4.
        return current < 0 ? 0 : std::min(current + 1, count - 1);
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        return current < 0 ? current : std::max(current - 1, 0);
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return count - 1;
    default:
        return current;
    }
}

QString Model::EditText() const {
    return EditShown(JoinUnits(panel.edit));
}

void Model::SetEditText(const std::string& bytes) {
    panel.edit = SplitUnits(bytes);
    panel.caret = panel.anchor = 0;
    // The edit reports the text set, also when it is the one it holds.
    OnTextChange();
}

// The round trip with FromControls is lossy: a dateTime of 7 ticks the box and comes back as 1, a
// colour above 3 comes back as -1.
void Model::ToControls() {
    panel.dateBox = dateTime != 0;
    panel.radio = colour >= 0 && colour <= 3 ? colour : -1;
}

void Model::FromControls() {
    dateTime = panel.dateBox ? 1 : 0;
    colour = panel.radio;
}

void Model::ShowSelectedProgram() {
    if (sel >= 0) {
        // Disarmed so that the change reported by SetEditText neither stores the text again nor
        // marks the list modified; OnTextChange arms it afterwards.
        editArmed = 0;
        ShowProgram(sel);
        return;
    }
    SetEditText("");
    panel.mode = panel.speed = panel.delay = 0;
    dateTime = 0;
    colour = 0;
    ToControls();
}

void Model::ShowProgram(int slot) {
    const Record& r = records[static_cast<std::size_t>(slot)];
    SetEditText(TextBytes(r));
    // The top bit is no part of the mode: 0x83 shows as mode 3.
    const int mode = r[0] & 0x7F;
    panel.mode = mode < 5 ? mode : -1;
    if (mode > 2) {
        panel.speed = -1;
        panel.speedEnabled = false;
    } else {
        panel.speed = r[1] < 10 ? r[1] : -1;
        panel.speedEnabled = true;
    }
    // The largest byte, 255, gives 25, the last of the 26 entries.
    panel.delay = r[2] / 10;
    dateTime = r[3];
    panel.charCount = QString::number(Length(r));
    ToControls();
}

void Model::OnTextChange() {
    if (sel < 0) {
        // Without a selected program the edit stays empty. The nested call comes back here with an
        // empty edit, so it ends after one round.
        if (!panel.edit.empty())
            SetEditText("");
        return;
    }
    Record& r = records[static_cast<std::size_t>(sel)];
    if (editArmed) {
        PutText(r, Stored(panel.edit));
        ShowLines(sel, 0);
        modified = 1;
    }
    panel.charCount = QString::number(Length(r));
    editArmed = 1;
}

bool Model::ReplaceSelection(const Units& units) {
    const int lo = std::min(panel.caret, panel.anchor);
    const int hi = std::max(panel.caret, panel.anchor);
    panel.edit.erase(panel.edit.begin() + lo, panel.edit.begin() + hi);
    panel.edit.insert(panel.edit.begin() + lo, units.begin(), units.end());
    panel.caret = panel.anchor = lo + static_cast<int>(units.size());
    // Also true when the new units equal the removed ones, or when only a removal took place.
    return hi > lo || !units.empty();
}

void Model::Insert(const std::u32string& text, bool preedit) {
    // A composition that begins over a selected range takes the range away first.
    if (preedit && panel.caret != panel.anchor && ReplaceSelection({}))
        OnTextChange();
    if (!text.empty() && ReplaceSelection(Filtered(text)))
        OnTextChange();
}

void Model::Paste(const std::u32string& clipboard) {
    const std::size_t lineBreak = clipboard.find_first_of(U"\r\n");
    // Without a line break the position is npos and the whole text is kept; "AB\r\nCD" gives "AB".
    const std::u32string kept = clipboard.substr(0, lineBreak);
    if (ReplaceSelection(Filtered(kept)))
        OnTextChange();
}

void Model::Erase(bool backwards) {
    bool changed = false;
    if (panel.caret != panel.anchor) {
        changed = ReplaceSelection({});
    } else if (backwards && panel.caret > 0) {
        // Removes one unit, so a two-byte character goes as a whole.
        panel.edit.erase(panel.edit.begin() + panel.caret - 1);
        panel.anchor = --panel.caret;
        changed = true;
    } else if (!backwards && panel.caret < static_cast<int>(panel.edit.size())) {
        panel.edit.erase(panel.edit.begin() + panel.caret);
        changed = true;
    }
    if (changed)
        OnTextChange();
}

void Model::MoveCaret(int caret, int anchor) {
    // Both must lie between 0 and the number of units, as ReplaceSelection uses them as iterator
    // offsets.
    panel.caret = caret;
    panel.anchor = anchor;
}

void Model::ComboKey(int id, int key) {
    int* current = id == 1008 ? &panel.mode : id == 1009 ? &panel.speed : &panel.delay;
    const int count = id == 1008 ? 5 : id == 1009 ? 10 : 26;
    if (id == 1009 && !panel.speedEnabled)
        return;
    const int next = ComboAfterKey(*current, count, key);
    // A key that leaves the entry where it is stores nothing and does not set `modified`.
    if (next == *current)
        return;
    *current = next;
    OnAttributeChange();
}

void Model::OnAttributeChange() {
    if (sel < 0)
        return;
    FromControls();
    Record& r = records[static_cast<std::size_t>(sel)];
    // Keeps the top bit of byte 0. All four bytes are rewritten whichever control changed: a delay
    // byte of 37 shows as entry 3 and comes back as 30, and a speed of -1 is stored as 255, which
    // ShowProgram shows as no entry.
    r[0] = static_cast<std::uint8_t>((panel.mode & 0x7F) | (r[0] & 0x80));
    r[2] = static_cast<std::uint8_t>(panel.delay * 10);
    r[1] = static_cast<std::uint8_t>(panel.speed);
    r[3] = dateTime ? 1 : 0;
    modified = 1;
}

void Model::ClickDate() {
    panel.dateBox = !panel.dateBox;
    OnAttributeChange();
}

void Model::ClickColour(int position) {
    panel.radio = position;
    if (sel < 0)
        return;
    const int a = BytePosition(panel.edit, panel.anchor);
    const int c = CaretByte();
    const int lo = std::min(a, c), hi = std::max(a, c);
    FromControls();
    Record& r = records[static_cast<std::size_t>(sel)];
    auto paint = [&](int from, int to) {
        // Bounded by kCells because the edit may hold more text than there are cells.
        for (int cell = from; cell < to && cell < kCells; ++cell)
            Colour(r, cell) = static_cast<std::uint8_t>(colour);
    };
    // A bare caret paints one cell. If the range ends at the text's end, or the caret stands on
    // its last byte, the remaining cells follow: with length 5, selecting bytes 2 to 5 paints 2, 3
    // and 4, then 5 up to kCells.
    paint(lo, lo == hi ? lo + 1 : hi);
    const int len = Length(r);
    if (hi == len || (lo == hi && hi == len - 1))
        paint(hi, kCells);
    modified = 1;
}

void Model::IdleStep() {
    if (panel.caret != panel.anchor || sel < 0)
        return;
    const int at = CaretByte();
    // Past the last cell there is no colour to read, so the buttons keep their state.
    if (at >= kCells)
        return;
    colour = ColourAt(records[static_cast<std::size_t>(sel)], at);
    ToControls();
}

} // namespace model
