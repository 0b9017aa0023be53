// The list's slot rules on their own, without a window.
#include "data/ProgramSlots.h"

#include "res/Strings.h"
#include "support/ProgramText.h"
#include "support/ScriptedPrompt.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Lies apart from row numbers and from -1, which cutting the only line gives as a real answer, so
// an empty optional is not confused with either.
constexpr int kNothing = -99; // the command did not apply

enum class Act { New, Cut, Copy, Paste, Up, Down, PowerOn };

// A case takes the first n texts, so no case may ask for more than five. The order counts too: the
// power-on check looks up the removed text as kFixture[select].
const QString kFixture[] = {"one", "two", "three", "four", "five"};

// Goes by GetCount and RowText, so it shows what is listed, number prefixes included, and not what
// the slots hold.
QStringList Lines(const ProgramSlots& p) {
    QStringList lines;
    for (int k = 0; k < p.GetCount(); ++k)
        lines << QString::fromStdString(p.RowText(k));
    return lines;
}

// Numbers follow the position, not the text: after "three" is cut, "four" at index 2 is expected
// as "003:four".
QStringList Numbered(const QStringList& texts) {
    QStringList lines;
    for (int i = 0; i < texts.size(); ++i)
        lines << QString::asprintf("%03d:", i + 1) + texts[i];
    return lines;
}

int Outcome(std::optional<int> selection) {
    return selection ? *selection : kNothing;
}

} // namespace

class Slots : public ::testing::Test {
protected:
    // Slots 0.. hold the texts, the rest are cleared; listed, with no flag set.
    void Load(const QStringList& texts) {
        // The clipboard and power-on slots are cleared as well, because the table test runs its
        // cases on one object and an earlier text would otherwise carry over.
        for (ProgramRecord& r : p.m_slots)
            r.Clear();
        for (int k = 0; k < texts.size(); ++k)
            PutText(p.m_slots[k], texts[k]);
        // The slots were filled directly, so the lines follow only with a rebuild. The flags are
        // zeroed after it, so that nothing it leaves in them counts.
        p.RebuildList(0);
        p.m_bModified = p.m_bClipValid = p.m_bPowerOn = 0;
    }

    // Brings the commands to one number for the table. CopyProgram only tells whether it worked,
    // so its success is reported as the unchanged selection.
    int Run(Act act, int selection) {
        switch (act) {
        case Act::New:
            return Outcome(p.NewProgram(prompt));
        case Act::Cut:
            return Outcome(p.CutProgram(selection));
        case Act::Copy:
            return p.CopyProgram(selection) ? selection : kNothing;
        case Act::Paste:
            return Outcome(p.PasteProgram(selection));
        case Act::Up:
            return Outcome(p.MoveProgramUp(selection));
        case Act::Down:
            return Outcome(p.MoveProgramDown(selection));
        case Act::PowerOn:
            return Outcome(p.TogglePowerOnProgram(selection, prompt));
        }
        return kNothing;
    }

    ProgramSlots p;
    ScriptedPrompt prompt;
};

TEST_F(Slots, OperationsGiveTheSelectionTheyLeaveOrNothing) {
    struct Case {
        const char* name;
        int programs; // the first n of the fixture
        int select;
        bool clip;    // the clipboard slot holds "clip"
        bool powerOn; // slot 223 holds "on"
        Act act;
        int reply; // -1: no question expected, 0: No, 1: Yes
        // The row selected afterwards, -1 when a cut left no line, or kNothing when the command
        // gave no selection. Cancelling power-on gives kNothing too, although it changes the
        // flags.
        int outcome;
        QStringList lines;
        int modified, clipValid, powerOnAfter;
        QString clipboard; // checked while the clipboard slot is valid
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"new", 5, 2, false, false, Act::New, -1, 5,
         {"one", "two", "three", "four", "five", ""}, 0, 0, 0, {}},
        {"cut in the middle", 5, 2, false, false, Act::Cut, -1, 2,
         {"one", "two", "four", "five"}, 1, 1, 0, "three"},
        {"cut the last", 5, 4, false, false, Act::Cut, -1, 3,
         {"one", "two", "three", "four"}, 1, 1, 0, "five"},
        {"cut the only", 1, 0, false, false, Act::Cut, -1, -1, {}, 1, 1, 0, "one"},
        {"cut with nothing selected", 3, -1, false, false, Act::Cut, -1, kNothing,
         {"one", "two", "three"}, 0, 0, 0, {}},
        {"cut past the lines", 3, 3, false, false, Act::Cut, -1, kNothing,
         {"one", "two", "three"}, 0, 0, 0, {}},
        {"copy", 3, 1, false, false, Act::Copy, -1, 1, {"one", "two", "three"}, 0, 1, 0, "two"},
        {"copy with nothing selected", 3, -1, false, false, Act::Copy, -1, kNothing,
         {"one", "two", "three"}, 0, 0, 0, {}},
        {"paste before the selection", 3, 1, true, false, Act::Paste, -1, 1,
         {"one", "clip", "two", "three"}, 1, 1, 0, "clip"},
        {"paste with nothing cut or copied", 3, 1, false, false, Act::Paste, -1, kNothing,
         {"one", "two", "three"}, 0, 0, 0, {}},
        {"paste into an empty list", 0, -1, true, false, Act::Paste, -1, 0, {"clip"}, 1, 1, 0,
         "clip"},
        {"move up", 3, 2, false, false, Act::Up, -1, 1, {"one", "three", "two"}, 1, 0, 0, {}},
        {"move up the first", 3, 0, false, false, Act::Up, -1, kNothing,
         {"one", "two", "three"}, 0, 0, 0, {}},
        {"move down", 3, 1, false, false, Act::Down, -1, 2, {"one", "three", "two"}, 1, 0, 0, {}},
        {"move down the last", 3, 2, false, false, Act::Down, -1, kNothing,
         {"one", "two", "three"}, 0, 0, 0, {}},
        {"power-on set", 5, 2, false, false, Act::PowerOn, 1, 2,
         {"one", "two", "four", "five"}, 1, 0, 1, {}},
        {"power-on set of the last", 3, 2, false, false, Act::PowerOn, 1, 1, {"one", "two"}, 1,
         0, 1, {}},
        {"power-on set answered No", 3, 1, false, false, Act::PowerOn, 0, kNothing,
         {"one", "two", "three"}, 0, 0, 0, {}},
        {"power-on cancel", 3, 1, true, true, Act::PowerOn, 1, kNothing,
         {"one", "two", "three"}, 1, 1, 0, "on"},
        {"power-on cancel answered No", 3, 1, false, true, Act::PowerOn, 0, kNothing,
         {"one", "two", "three"}, 0, 0, 1, {}},
        {"power-on with an empty list", 0, -1, false, false, Act::PowerOn, -1, kNothing, {}, 0,
         0, 0, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(QStringList(std::begin(kFixture), std::begin(kFixture) + c.programs));
        if (c.clip) {
            PutText(p.m_slots[ProgramSlots::kSlotClipboard], "clip");
            p.m_bClipValid = 1;
        }
        if (c.powerOn) {
            PutText(p.m_slots[ProgramSlots::kSlotPowerOn], "on");
            p.m_bPowerOn = 1;
        }
        prompt.shown.clear();
        if (c.reply >= 0)
            c.reply ? prompt.Yes() : prompt.No();

        EXPECT_EQ(Run(c.act, c.select), c.outcome);

        EXPECT_EQ(Lines(p), Numbered(c.lines));
        EXPECT_EQ(p.m_bModified, c.modified);
        EXPECT_EQ(p.m_bClipValid, c.clipValid);
        EXPECT_EQ(p.m_bPowerOn, c.powerOnAfter);
        // Cancelling power-on with Yes is the case to watch: the clipboard held "clip" and must
        // now hold "on", so the cancelled program replaces it.
        if (c.clipValid && !c.clipboard.isEmpty()) {
            EXPECT_EQ(TextOf(p.m_slots[ProgramSlots::kSlotClipboard]), c.clipboard);
        }
        // Only for a flag the command itself set: selecting row 2 must put "three" in the power-on
        // slot, although the list has closed up over that row by now.
        if (c.powerOnAfter && !c.powerOn) {
            EXPECT_EQ(TextOf(p.m_slots[ProgramSlots::kSlotPowerOn]), kFixture[c.select]);
        }
        EXPECT_EQ(prompt.shown.size(), c.reply >= 0 ? 1u : 0u);
        // A reply left over means the question was never asked, and it would answer a question of
        // a later case.
        EXPECT_TRUE(prompt.replies.empty());
    }
}

TEST_F(Slots, PasteIntoAFullListPushesTheLastProgramIntoSlot222AndNewSaysItIsFull) {
    QStringList texts;
    for (int k = 1; k <= ProgramSlots::kMaxPrograms; ++k)
        texts << QString::asprintf("P%d", k);
    Load(texts);
    PutText(p.m_slots[ProgramSlots::kSlotClipboard], "new");
    p.m_bClipValid = 1;

    // Rows from 5 on move down by one: P6 goes to row 6, P221 to the last row, 221, and P222 no
    // longer fits.
    EXPECT_EQ(Outcome(p.PasteProgram(5)), 5);
    EXPECT_EQ(p.GetCount(), 222);
    EXPECT_EQ(p.RowText(5), "006:new");
    EXPECT_EQ(p.RowText(221), "222:P221");
    EXPECT_EQ(TextOf(p.m_slots[ProgramSlots::kSlotPushedOut]), "P222");

    // The paste set this flag; zeroed here, it can show that the refused new program does not set
    // it.
    p.m_bModified = 0;
    EXPECT_EQ(Outcome(p.NewProgram(prompt)), kNothing);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].kind, Prompt::Failure);
    EXPECT_EQ(prompt.shown[0].text, QString::fromUtf8(str::kListFull));
    EXPECT_EQ(prompt.shown[0].caption, "新建节目");
    EXPECT_EQ(p.GetCount(), 222);
    EXPECT_EQ(p.m_bModified, 0);
}

// The lines count what is listed, not what the slots hold: a new program is a line while
// its text is empty, and the next rebuild ends the list before it until it has a text.
TEST_F(Slots, AnEmptyProgramIsListedUntilTheNextRebuildEndsTheListThere) {
    Load({"one", "two"});
    ASSERT_EQ(Outcome(p.NewProgram(prompt)), 2);
    PutText(p.m_slots[3], "hidden");
    EXPECT_EQ(p.RefreshListText(7), 2) << "past the end: the last line";
    EXPECT_EQ(Lines(p), Numbered({"one", "two", ""}));
    // The empty slot 2 ends the list, which leaves rows 0 and 1, and the asked-for row 2 falls
    // back to 1.
    EXPECT_EQ(p.RebuildList(2), 1);
    EXPECT_EQ(Lines(p), Numbered({"one", "two"}));
    // With slot 2 filled the run reaches slot 3, and the text put there earlier appears too.
    PutText(p.m_slots[2], "three");
    p.RebuildList(0);
    EXPECT_EQ(Lines(p), Numbered({"one", "two", "three", "hidden"}));
}

TEST_F(Slots, LinesShowTheFirst40BytesEvenInsideACharacter) {
    // The first character after the 39 letters takes two bytes in GBK, D6 D0; byte 40 is D6, so
    // the line ends in half a character. The number prefix does not count towards the 40. RowText
    // is compared as raw bytes, since half a character would not survive the way through QString
    // in Lines.
    Load({QString(39, 'a') + "中文", QString(60, 'b')});
    EXPECT_EQ(p.RowText(0), "001:" + std::string(39, 'a') + "\xD6");
    EXPECT_EQ(p.RowText(1), "002:" + std::string(40, 'b'));
}
