#include "support/ProgramFixture.h"
#include "support/UserInput.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

QComboBox* Combo(CBarScreenDlg& w, int id) {
    return w.Control<QComboBox>(id);
}

void SetAttributes(ProgramRecord& r, int mode, int speed, int delay, int flag) {
    r.SetEntryMode(static_cast<std::uint8_t>(mode));
    r.SetSpeed(static_cast<std::uint8_t>(speed));
    r.SetDelay(static_cast<std::uint8_t>(delay));
    r.SetDateTimeFlag(static_cast<std::uint8_t>(flag));
}

} // namespace

using EditorPanel = ProgramFixture;

// Showing a program raises the edit's change notification itself; it must not count as an
// edit, and the user's first keystroke afterwards must.
TEST_F(EditorPanel, ShowingAProgramNeverModifiesAndTheFirstKeystrokeIsStored) {
    struct Case {
        const char* name;
        QStringList programs;
        int select;
        std::function<void(CBarScreenDlg&, ProgramFixture&)> show;
        int slot; // the program shown afterwards
        QString before;
        int modified = 0; // cut and paste are changes of their own
    };
    auto clickRow = [](int row) {
        return [row](CBarScreenDlg& w, ProgramFixture&) {
            input::ClickRow(w.Control<QListWidget>(1000), row);
        };
    };
    auto button = [](int id) {
        return [id](CBarScreenDlg& w, ProgramFixture&) { input::Click(w.Control(id)); };
    };
    const std::vector<Case> cases = {
        {"a click on another line", {"一", "二", "三"}, 0, clickRow(2), 2, "三"},
        {"a click on a line with the text already shown", {"同", "同"}, 0, clickRow(1), 1, "同"},
        {"the arrow key in the list",
         {"一", "二"},
         0,
         [](CBarScreenDlg& w, ProgramFixture&) { input::Key(w.Control(1000), Qt::Key_Down); },
         1,
         "二"},
        {"a new program", {"一"}, 0, button(1001), 1, ""},
        {"a new program into an empty edit", {}, -1, button(1001), 0, ""},
        {"a cut", {"一", "二"}, 0, button(1002), 0, "二", 1},
        {"a copy and a paste",
         {"一", "二"},
         1,
         [](CBarScreenDlg& w, ProgramFixture&) {
             input::Click(w.Control(1003));
             input::Click(w.Control(1004));
         },
         1,
         "二",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBarScreenDlg& w = OpenShown();
        Load(c.programs, c.select);
        c.show(w, *this);
        EXPECT_EQ(w.m_bModified, c.modified);
        w.m_bModified = 0;
        EXPECT_EQ(w.m_lbPrograms.GetCurSel(), c.slot);
        ASSERT_EQ(Edit()->text(), c.before);
        input::Type(Edit(), "字"); // at the start, where showing puts the caret
        EXPECT_EQ(TextOf(w.m_slots[c.slot]), "字" + c.before);
        EXPECT_EQ(List()->item(c.slot)->text(),
                  QString::asprintf("%03d:", c.slot + 1) + "字" + c.before);
        EXPECT_EQ(w.m_bModified, 1);
    }
}

TEST_F(EditorPanel, TheUserCannotTakeTheSelectionAwayFromTheList) {
    CBarScreenDlg& w = OpenShown();
    Load({"一", "二", "三"}, 1);
    input::ClickRow(List(), 1, Qt::ControlModifier);
    EXPECT_EQ(w.m_lbPrograms.GetCurSel(), 1);
    input::Click(List()->viewport(), QPoint(5, List()->viewport()->height() - 3));
    EXPECT_EQ(w.m_lbPrograms.GetCurSel(), 1) << "a click below the lines";
    EXPECT_EQ(Edit()->text(), "二");
    input::Type(Edit(), "!");
    EXPECT_EQ(TextOf(w.m_slots[1]), "!二");
}

TEST_F(EditorPanel, ShowProgramMapsTheAttributeBytesToTheControls) {
    struct Case {
        int mode, speed, delay, flag;
        int modeEntry, speedEntry;
        bool speedEnabled;
        int delayEntry;
    } cases[] = {
        {0, 5, 30, 1, 0, 5, true, 3},
        {2, 9, 240, 0, 2, 9, true, 24},
        {3, 5, 0, 0, 3, -1, false, 0},
        {4, 1, 10, 0, 4, -1, false, 1},
        {1, 255, 246, 0, 1, -1, true, 24},
        {0, 0, 250, 0, 0, 0, true, 25},
        {0, 0, 255, 0, 0, 0, true, 25},
        {7, 1, 10, 0, -1, -1, false, 1},
        // Bit 7 of the entry mode shows the entry of the other bits.
        {0x81, 2, 0, 0, 1, 2, true, 0},
        {255, 255, 0, 0, -1, -1, false, 0},
    };
    CBarScreenDlg& w = OpenShown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 1000 + c.delay);
        Load({"节目"}, 0);
        SetAttributes(w.m_slots[0], c.mode, c.speed, c.delay, c.flag);
        w.ShowSelectedProgram();
        EXPECT_EQ(Combo(w, 1008)->currentIndex(), c.modeEntry);
        EXPECT_EQ(Combo(w, 1009)->currentIndex(), c.speedEntry);
        EXPECT_EQ(Combo(w, 1009)->isEnabled(), c.speedEnabled);
        EXPECT_EQ(Combo(w, 1011)->currentIndex(), c.delayEntry);
        EXPECT_EQ(w.DateTimeBox()->isChecked(), c.flag == 1);
        EXPECT_EQ(Label(1026), "4");
        EXPECT_TRUE(Edit()->hasFocus());
        EXPECT_EQ(w.m_bModified, 0);
    }
}

// Whichever control the user changes, all four attribute bytes are written from the
// controls; bit 7 of the entry mode is kept.
TEST_F(EditorPanel, AttributeHandlerRewritesAllFourBytes) {
    struct Case {
        const char* name;
        int mode, speed, delay, flag; // before
        int control;                  // the control the user changes
        int after[4];
    } cases[] = {
        {"the delay", 1, 3, 50, 0, 1011, {1, 3, 60, 0}},
        {"the entry mode", 0, 4, 20, 1, 1008, {1, 4, 20, 1}},
        {"the speed", 2, 4, 20, 0, 1009, {2, 5, 20, 0}},
        {"the check box", 0, 0, 0, 0, 1012, {0, 0, 0, 1}},
        {"the delay of a program without speed", 3, 7, 20, 1, 1011, {3, 255, 30, 1}},
        {"the entry mode with bit 7 set", 0x81, 2, 0, 0, 1008, {0x82, 2, 0, 0}},
        {"the delay of a program without entry mode", 255, 0, 0, 0, 1011, {255, 255, 10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBarScreenDlg& w = OpenShown();
        Load({"节目"}, -1);
        SetAttributes(w.m_slots[0], c.mode, c.speed, c.delay, c.flag);
        w.RebuildList(0, 1);
        if (c.control == 1012)
            input::Click(w.DateTimeBox());
        else
            input::Key(w.Control(c.control), Qt::Key_Down);
        const ProgramRecord& r = w.m_slots[0];
        EXPECT_EQ(r.GetEntryMode(), c.after[0]);
        EXPECT_EQ(r.GetSpeed(), c.after[1]);
        EXPECT_EQ(r.GetDelay(), c.after[2]);
        EXPECT_EQ(r.GetDateTimeFlag(), c.after[3]);
        EXPECT_EQ(w.m_bModified, 1);
        EXPECT_TRUE(Edit()->hasFocus());
    }
}

TEST_F(EditorPanel, ListsWithoutAnEntryStore255AndTheDelay246) {
    CBarScreenDlg& w = OpenShown();
    Load({"节目"}, 0);
    w.m_cbDelay.SetCurSel(-1);
    w.m_cbSpeed.SetCurSel(-1);
    input::Click(w.DateTimeBox());
    EXPECT_EQ(w.m_slots[0].GetSpeed(), 255);
    EXPECT_EQ(w.m_slots[0].GetDelay(), 246);
}

TEST_F(EditorPanel, WithoutAProgramTheControlsStoreNothing) {
    CBarScreenDlg& w = OpenShown();
    Load({}, -1);
    input::Key(w.Control(1011), Qt::Key_Down);
    input::Click(w.DateTimeBox());
    input::Click(w.ColourGroup()->button(2));
    input::Type(Edit(), "字");
    EXPECT_EQ(Edit()->text(), "");
    EXPECT_EQ(w.m_bModified, 0);
    EXPECT_TRUE(w.m_slots[0].IsEmpty());
    EXPECT_TRUE(Edit()->hasFocus()) << "the colour buttons hand the focus back";
}

TEST_F(EditorPanel, RemovingTheLastProgramBlanksThePanel) {
    CBarScreenDlg& w = OpenShown();
    Load({"一二三"}, 0);
    SetAttributes(w.m_slots[0], 2, 5, 40, 1);
    w.ShowSelectedProgram();
    w.m_nColour = 2;
    w.UpdateData(false);
    input::Click(w.Control(1002));
    EXPECT_EQ(Edit()->text(), "");
    for (int id : {1008, 1009, 1011})
        EXPECT_EQ(Combo(w, id)->currentIndex(), 0) << id;
    EXPECT_FALSE(w.DateTimeBox()->isChecked());
    EXPECT_TRUE(w.ColourGroup()->button(0)->isChecked());
    EXPECT_EQ(Label(1026), "6") << "the count keeps its last value";
}

// The colour rule over "AB中文CD" (bytes A0 B1 中2-3 文4-5 C6 D7, length 8), red chosen
// with the real radio, which takes the focus from the edit.
TEST_F(EditorPanel, ColourRuleColoursTheCaretCellTheRangeAndTheRest) {
    struct Case {
        const char* name;
        int anchor, caret; // byte positions
        int from, to;      // the cells that turn red
    } cases[] = {
        {"caret in the middle, before a Chinese character", 2, 2, 2, 3},
        {"caret in the middle, before an ASCII character", 1, 1, 1, 2},
        {"caret before the last character", 7, 7, 7, 510},
        {"caret at the end", 8, 8, 8, 510},
        {"range to the end", 4, 8, 4, 510},
        {"range inside", 2, 6, 2, 6},
        {"range selected backwards", 6, 2, 2, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBarScreenDlg& w = OpenShown();
        Load({"AB中文CD"}, 0);
        w.m_edText.SetSel(c.anchor, c.caret);
        input::Click(w.ColourGroup()->button(2));
        for (int cell = 0; cell < ProgramRecord::kCells; ++cell)
            ASSERT_EQ(w.m_slots[0].GetCellColour(static_cast<std::uint16_t>(cell)),
                      cell >= c.from && cell < c.to ? 2 : 0)
                << "cell " << cell;
        EXPECT_EQ(w.m_bModified, 1);
        EXPECT_TRUE(Edit()->hasFocus());
        int lo = -1, hi = -1;
        w.m_edText.GetSel(lo, hi);
        EXPECT_EQ(std::make_pair(lo, hi),
                  std::make_pair(std::min(c.anchor, c.caret), std::max(c.anchor, c.caret)))
            << "the range stays";
    }
}

TEST_F(EditorPanel, ColourChosenAtTheEndGoesToWhatIsTypedThere) {
    CBarScreenDlg& w = OpenShown();
    Load({"红字"}, 0);
    input::Key(Edit(), Qt::Key_End);
    input::Click(w.ColourGroup()->button(1)); // 绿色, caret at the end
    input::Type(Edit(), "尾");
    w.OnTimer();
    EXPECT_EQ(w.m_nColour, 1);
    EXPECT_TRUE(w.ColourGroup()->button(1)->isChecked());
    EXPECT_EQ(w.m_slots[0].GetCellColour(4), 1);
    EXPECT_EQ(w.m_slots[0].GetCellColour(5), 1);
    EXPECT_EQ(w.m_slots[0].GetCellColour(3), 0);
}

// At most 509 bytes are stored, and never half a character: the edit still shows all.
TEST_F(EditorPanel, StoredTextStopsAt509BytesWithoutSplittingACharacter) {
    struct Case {
        int prefix; // ASCII bytes before the typed character
        QString typed;
        int stored;
    } cases[] = {
        {507, "中", 509}, // bytes 508-509: fits
        {508, "中", 508}, // bytes 509-510: would be cut in two, so left out
        {509, "b", 509},
        {509, "中", 509},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        CBarScreenDlg& w = OpenShown();
        Load({QString(c.prefix, 'a')}, 0);
        input::Key(Edit(), Qt::Key_End);
        input::Type(Edit(), c.typed);
        const QString all = QString(c.prefix, 'a') + c.typed;
        EXPECT_EQ(Edit()->text(), all);
        EXPECT_EQ(TextOf(w.m_slots[0]), c.stored == c.prefix ? QString(c.prefix, 'a') : all);
        EXPECT_EQ(w.m_slots[0].TextLength(), c.stored);
        EXPECT_EQ(Label(1026), QString::number(c.stored));
    }
}

TEST_F(EditorPanel, IdleStepFollowsTheCaretButNotARangeNorPositionsFrom510On) {
    CBarScreenDlg& w = OpenShown();
    Load({QString(509, 'a')}, 0);
    for (int cell = 0; cell < ProgramRecord::kCells; ++cell)
        w.m_slots[0].SetCellColour(static_cast<std::uint16_t>(cell),
                                   static_cast<std::uint8_t>(cell % 4));
    w.m_slots[0].SetCellColour(20, 7);
    input::Type(Edit(), "bbbbbb"); // the edit holds 515 bytes, the record 509
    ASSERT_EQ(w.m_edText.GetWindowText().size(), 515u);
    struct Case {
        int anchor, caret;
        int colour; // m_nColour afterwards, starting from 3
        int checked;
    } cases[] = {
        {5, 5, 1, 1},     {509, 509, 1, 1}, {6, 9, 3, 3}, {510, 510, 3, 3},
        {514, 514, 3, 3}, {20, 20, 7, -1},  {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caret);
        w.m_nColour = 3;
        w.UpdateData(false);
        w.m_edText.SetSel(c.anchor, c.caret);
        w.OnTimer();
        EXPECT_EQ(w.m_nColour, c.colour);
        EXPECT_EQ(w.ColourGroup()->checkedId(), c.checked);
    }
    Load({}, -1);
    w.m_nColour = 2;
    w.OnTimer();
    EXPECT_EQ(w.m_nColour, 2) << "no program selected";
}

// The edit works in GBK bytes: a Chinese character is two positions; characters without a
// GBK form are not taken in, and a keystroke of one changes nothing.
TEST_F(EditorPanel, TextIsEditedInGbkBytes) {
    ASSERT_FALSE(gbk::CanEncode(U'한'));
    CBarScreenDlg& w = OpenShown();
    Load({"A"}, 0);
    input::Key(Edit(), Qt::Key_End);
    input::Type(Edit(), "中b文");
    EXPECT_EQ(w.m_slots[0].TextLength(), 6);
    int lo = -1, hi = -1;
    w.m_edText.GetSel(lo, hi);
    EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(6, 6));

    input::Key(Edit(), Qt::Key_Left, Qt::ShiftModifier);
    input::Key(Edit(), Qt::Key_Left, Qt::ShiftModifier);
    w.m_edText.GetSel(lo, hi);
    EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(3, 6));
    input::Key(Edit(), Qt::Key_Backspace);
    EXPECT_EQ(TextOf(w.m_slots[0]), "A中");
    input::Key(Edit(), Qt::Key_Backspace);
    EXPECT_EQ(TextOf(w.m_slots[0]), "A");
    EXPECT_EQ(Label(1026), "1");

    Edit()->insert("한X😀Y中"); // a paste
    EXPECT_EQ(Edit()->text(), "AXY中");
    EXPECT_EQ(TextOf(w.m_slots[0]), "AXY中");

    w.m_bModified = 0;
    input::Type(Edit(), "한");
    EXPECT_EQ(Edit()->text(), "AXY中");
    EXPECT_EQ(w.m_bModified, 0);

    w.m_edText.SetSel(3, 5);
    EXPECT_EQ(Edit()->selectedText(), "中");

    // A zero in a paste would end the stored text: the edit shows what the program holds.
    Edit()->end(false);
    Edit()->insert(QString("P") + QChar(0) + "Q");
    EXPECT_FALSE(Edit()->text().contains(QChar(0)));
    EXPECT_TRUE(Edit()->text().startsWith("AXY中P"));
    EXPECT_EQ(TextOf(w.m_slots[0]), Edit()->text());
    EXPECT_EQ(Label(1026), QString::number(w.m_slots[0].TextLength()));
}

namespace {

// Fills slot 0 with the text bytes and shows it as the selected program.
void LoadBytes(CBarScreenDlg& w, const std::string& bytes) {
    for (ProgramRecord& r : w.m_slots)
        r.Clear();
    char text[ProgramRecord::kCells] = {};
    std::memcpy(text, bytes.data(), bytes.size());
    w.m_slots[0].SetText(text);
    w.RebuildList(0, 1);
    w.m_bModified = 0;
}

std::string StoredText(const ProgramRecord& r) {
    char text[ProgramRecord::kCells];
    r.GetText(text);
    return std::string(text, r.TextLength());
}

// Where each character of GBK bytes starts: a lead byte with a trail byte after it is one
// character of two bytes, every other byte one of its own.
std::vector<int> CharacterStarts(const std::string& bytes) {
    std::vector<int> starts;
    for (std::size_t i = 0; i < bytes.size();) {
        starts.push_back(static_cast<int>(i));
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const auto trail = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        const bool pair =
            lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
        i += pair ? 2 : 1;
    }
    starts.push_back(static_cast<int>(bytes.size()));
    return starts;
}

} // namespace

// Every two-byte code, and bytes that start no character (a lead byte before a byte that is
// no trail byte or at the end, control bytes), comes back byte for byte through the edit,
// each character at its byte position; a keystroke at the end stores them all.
TEST_F(EditorPanel, EveryRecordComesBackByteForByteThroughTheEdit) {
    std::vector<std::string> texts(1);
    auto add = [&](const std::string& piece) {
        if (texts.back().size() + piece.size() > 500)
            texts.emplace_back();
        texts.back() += piece;
    };
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail)
            if (trail != 0x7F)
                add({'x', char(lead), char(trail)});
    for (const char* odd : {"\xA1 ", "\x81\x7F", "\x81\xFF", "\x80", "\xFF", "\xFE\x3F", "\xAA\x0D",
                            "\x01", "\x1F", "\x09"})
        add(std::string("y") + odd);
    texts.push_back("ab\x81"); // a lead byte at the end
    texts.push_back("\xA1");

    CBarScreenDlg& w = OpenShown();
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text.substr(0, 12)));
        LoadBytes(w, text);
        ASSERT_EQ(w.m_edText.GetWindowText(), text);
        EXPECT_EQ(Label(1026), QString::number(text.size()));
        const std::vector<int> starts = CharacterStarts(text);
        ASSERT_EQ(Edit()->text().size() + 1, starts.size());
        for (std::size_t k = 0; k < starts.size(); ++k) {
            Edit()->setCursorPosition(static_cast<int>(k));
            int lo = -1, hi = -1;
            w.m_edText.GetSel(lo, hi);
            ASSERT_EQ(lo, starts[k]) << "character " << k;
            w.m_edText.SetSel(0, starts[k]);
            ASSERT_EQ(Edit()->cursorPosition(), static_cast<int>(k)) << "byte " << starts[k];
        }
        input::Key(Edit(), Qt::Key_End);
        input::Type(Edit(), "!");
        ASSERT_EQ(StoredText(w.m_slots[0]), text + "!");
    }
}

// A user-defined character is one character of two cells: a click before the next one
// colours that one.
TEST_F(EditorPanel, ColourGoesToTheCellAfterAUserDefinedCharacter) {
    CBarScreenDlg& w = OpenShown();
    LoadBytes(w, "X\xAA\xA1YZ");
    EXPECT_EQ(Edit()->text().size(), 4);
    EXPECT_EQ(Label(1026), "5");
    Edit()->setCursorPosition(2); // before Y
    input::Click(w.ColourGroup()->button(2));
    for (int cell = 0; cell < 6; ++cell)
        EXPECT_EQ(w.m_slots[0].GetCellColour(static_cast<std::uint16_t>(cell)), cell == 3 ? 2 : 0)
            << cell;
    input::Key(Edit(), Qt::Key_End);
    input::Type(Edit(), "!");
    EXPECT_EQ(StoredText(w.m_slots[0]), "X\xAA\xA1YZ!");
}

// As in a Windows edit, setting the text puts the caret at 0: a colour chosen right after a
// program is shown goes to its first character.
TEST_F(EditorPanel, AfterAProgramIsShownTheCaretStandsAtTheStart) {
    CBarScreenDlg& w = OpenShown();
    Load({"AB中", "CDE"}, 0);
    input::ClickRow(List(), 1);
    int lo = -1, hi = -1;
    w.m_edText.GetSel(lo, hi);
    EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(0, 0));
    input::Click(w.ColourGroup()->button(1));
    for (int cell = 0; cell < ProgramRecord::kCells; ++cell)
        ASSERT_EQ(w.m_slots[1].GetCellColour(static_cast<std::uint16_t>(cell)), cell == 0 ? 1 : 0)
            << cell;
}

// A paste keeps what comes before its first line break, as in a Windows single-line edit,
// and no byte below 32 reaches the record.
TEST_F(EditorPanel, APasteStopsAtItsFirstLineBreakAndLeavesControlCharactersOut) {
    struct Case {
        QString pasted;
        std::string stored; // pasted between "A" and "B"
    } cases[] = {
        {"甲\r\n乙\tB", "A\xBC\xD7"
                        "B"},
        {"x\ny", "AxB"},
        {"p\rq", "ApB"},
        {"\r\nz", "AB"},
        {"a\tb", "AabB"},
        {QString("a") + QChar(0) + "b" + QChar(0x1F), "AabB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        CBarScreenDlg& w = OpenShown();
        Load({"AB"}, 0);
        Edit()->setCursorPosition(1);
        Edit()->insert(c.pasted);
        EXPECT_EQ(StoredText(w.m_slots[0]), c.stored);
        EXPECT_EQ(w.m_edText.GetWindowText(), c.stored);
        int lo = -1, hi = -1;
        w.m_edText.GetSel(lo, hi);
        EXPECT_EQ(hi, static_cast<int>(c.stored.size()) - 1) << "the caret after the paste";
    }
}
