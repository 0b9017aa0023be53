/*
 * Drives the dialog's program list by clicking its buttons and double-clicking its surface, then
 * compares what the user sees with what the slots hold. The window comes from OpenShown first,
 * Load or direct slot writes set the starting list, and input functions act on real widgets.
 * Questions go to a scripted prompt whose replies must be queued before the action that asks. List
 * lines and slots are checked apart, because the list ends at the first empty slot while programs
 * behind it can still hold text.
 */
#include "support/ProgramFixture.h"
#include "support/UserInput.h"

#include "res/Strings.h"

#include <QGroupBox>

#include <vector>

namespace {

constexpr int kNew = 1001, kCut = 1002, kCopy = 1003, kPaste = 1004, kUp = 1005, kDown = 1006;
// Not a control id: Act compares with it before looking up a control, so it must differ from the
// button ids above.
constexpr int kRightDoubleClick = 0;

// Indexed like the slots: a case with select 2 acts on "三号C", and the power-on check below looks
// up the expected text by the same index.
const QString kFixture[] = {"一号", "B2", "三号C", "D4", "五"};

// What the user does: a click on a list button, or a right-button double click on the
// window's own surface.
void Act(CBarScreenDlg& w, int action) {
    if (action == kRightDoubleClick)
        input::DoubleClick(w.Surface(), QPoint(1, 1), Qt::RightButton);
    else
        input::Click(w.Control(action));
}

// Builds the expected lines from bare texts: the third text "D4" becomes "003:D4", and an empty
// program still has a line, its number alone.
QStringList Numbered(const QStringList& texts) {
    QStringList lines;
    for (int i = 0; i < texts.size(); ++i)
        lines << QString::asprintf("%03d:", i + 1) + texts[i];
    return lines;
}

} // namespace

class ProgramList : public ProgramFixture {
protected:
    // 222 programs "P1" to "P222".
    void LoadFullList(int select) {
        // Text k goes to index k - 1, so selecting index 5 selects "P6" and the last index, 221,
        // holds "P222".
        QStringList texts;
        for (int k = 1; k <= CBarScreenDlg::kMaxPrograms; ++k)
            texts << QString::asprintf("P%d", k);
        Load(texts, select);
    }
};

// The selection, editor and flag tables of the list commands, over a list of five.
TEST_F(ProgramList, CommandsLeaveTheSelectionEditorAndFlagsAsTabled) {
    const QString set = QString::fromUtf8(str::kPowerOnSet);
    const QString cancel = QString::fromUtf8(str::kPowerOnCancel);
    // One row gives the starting state, the action and the state expected afterwards. Selection -1
    // stands for no selected line, both before and after the action.
    struct Case {
        const char* name;
        int programs; // the first n of the fixture
        int select;
        bool clip;    // the clipboard slot holds "剪贴"
        bool powerOn; // slot 223 holds "开机"
        int action;
        int reply; // -1: none scripted, 0: No, 1: Yes
        QStringList lines;
        int selection;
        QString shown;
        int modified, clipValid, powerOnAfter;
        QString clipboard; // checked while the clipboard slot is valid
        QString question;  // the question asked, empty for none
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"new", 5, 2, false, false, kNew, -1,
         {"一号", "B2", "三号C", "D4", "五", ""}, 5, "", 0, 0, 0, {}, {}},
        {"new on an empty list", 0, -1, false, false, kNew, -1, {""}, 0, "", 0, 0, 0, {}, {}},
        {"cut in the middle", 5, 2, false, false, kCut, -1,
         {"一号", "B2", "D4", "五"}, 2, "D4", 1, 1, 0, "三号C", {}},
        {"cut the last", 5, 4, false, false, kCut, -1,
         {"一号", "B2", "三号C", "D4"}, 3, "D4", 1, 1, 0, "五", {}},
        {"cut the only", 1, 0, false, false, kCut, -1, {}, -1, "", 1, 1, 0, "一号", {}},
        {"copy", 5, 1, false, false, kCopy, -1,
         {"一号", "B2", "三号C", "D4", "五"}, 1, "B2", 0, 1, 0, "B2", {}},
        {"copy with nothing selected", 0, -1, false, false, kCopy, -1, {}, -1, "", 0, 0, 0, {},
         {}},
        {"paste before the selection", 5, 0, true, false, kPaste, -1,
         {"剪贴", "一号", "B2", "三号C", "D4", "五"}, 0, "剪贴", 1, 1, 0, "剪贴", {}},
        {"paste with nothing cut or copied", 5, 0, false, false, kPaste, -1,
         {"一号", "B2", "三号C", "D4", "五"}, 0, "一号", 0, 0, 0, {}, {}},
        {"paste into an empty list", 0, -1, true, false, kPaste, -1, {"剪贴"}, 0, "剪贴", 1, 1,
         0, "剪贴", {}},
        {"move up", 5, 2, false, false, kUp, -1,
         {"一号", "三号C", "B2", "D4", "五"}, 1, "三号C", 1, 0, 0, {}, {}},
        {"move up the first", 5, 0, false, false, kUp, -1,
         {"一号", "B2", "三号C", "D4", "五"}, 0, "一号", 0, 0, 0, {}, {}},
        {"move down", 5, 1, false, false, kDown, -1,
         {"一号", "三号C", "B2", "D4", "五"}, 2, "B2", 1, 0, 0, {}, {}},
        {"move down the last", 5, 4, false, false, kDown, -1,
         {"一号", "B2", "三号C", "D4", "五"}, 4, "五", 0, 0, 0, {}, {}},
        {"power-on set", 5, 2, false, false, kRightDoubleClick, 1,
         {"一号", "B2", "D4", "五"}, 2, "D4", 1, 0, 1, {}, set},
        {"power-on set of the last", 5, 4, false, false, kRightDoubleClick, 1,
         {"一号", "B2", "三号C", "D4"}, 3, "D4", 1, 0, 1, {}, set},
        {"power-on set answered No", 5, 2, false, false, kRightDoubleClick, 0,
         {"一号", "B2", "三号C", "D4", "五"}, 2, "三号C", 0, 0, 0, {}, set},
        {"power-on cancel", 5, 1, true, true, kRightDoubleClick, 1,
         {"一号", "B2", "三号C", "D4", "五"}, 1, "B2", 1, 1, 0, "开机", cancel},
        {"power-on cancel with nothing ever copied", 5, 1, false, true, kRightDoubleClick, 1,
         {"一号", "B2", "三号C", "D4", "五"}, 1, "B2", 1, 1, 0, "开机", cancel},
        {"power-on cancel answered No", 5, 1, false, true, kRightDoubleClick, 0,
         {"一号", "B2", "三号C", "D4", "五"}, 1, "B2", 0, 0, 1, {}, cancel},
        {"power-on with an empty list", 0, -1, false, false, kRightDoubleClick, 1, {}, -1, "",
         0, 0, 0, {}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The prompt outlives a case. Without clearing it, the second power-on case would find two
        // questions where exactly one is expected, and a leftover reply could answer the wrong
        // question.
        prompt.shown.clear();
        prompt.replies.clear();
        CBarScreenDlg& w = OpenShown();
        Load({}, -1);
        for (int k = 0; k < c.programs; ++k)
            PutText(w.m_slots[k], kFixture[k]);
        // The slots were filled directly, without the window's commands, so the list must be
        // rebuilt from them before a button can act on the right line.
        w.RebuildList(c.select, 1);
        // Text and flag are set together, as the window keeps them separately. With both left
        // alone, a paste is expected to change nothing.
        if (c.clip) {
            PutText(w.m_slots[CBarScreenDlg::kSlotClipboard], "剪贴");
            w.m_bClipValid = 1;
        }
        if (c.powerOn) {
            PutText(w.m_slots[CBarScreenDlg::kSlotPowerOn], "开机");
            w.m_bPowerOn = 1;
        }
        // With -1 nothing is scripted. The empty-list case does script a Yes, which shows that the
        // question is not asked at all rather than asked and declined.
        if (c.reply >= 0)
            c.reply ? prompt.Yes() : prompt.No();

        Act(w, c.action);

        EXPECT_EQ(Lines(), Numbered(c.lines));
        // The counter includes an empty new program: after "new" on five programs it must read 6.
        EXPECT_EQ(Label(1024), QString::number(c.lines.size()));
        EXPECT_EQ(w.m_lbPrograms.GetCurSel(), c.selection);
        EXPECT_EQ(Edit()->text(), c.shown);
        EXPECT_EQ(w.m_bModified, c.modified);
        EXPECT_EQ(w.m_bClipValid, c.clipValid);
        EXPECT_EQ(w.m_bPowerOn, c.powerOnAfter);
        if (c.clipValid && !c.clipboard.isEmpty()) {
            EXPECT_EQ(TextOf(w.m_slots[CBarScreenDlg::kSlotClipboard]), c.clipboard);
        }
        // Checked when the action itself set the power-on program: the slot must hold the text
        // selected before the action, which has since left the list. With select 4 that is "五",
        // while the selection has moved to "D4".
        if (c.powerOnAfter && !c.powerOn) {
            EXPECT_EQ(TextOf(w.m_slots[CBarScreenDlg::kSlotPowerOn]), kFixture[c.select]);
        }
        if (c.question.isEmpty()) {
            EXPECT_TRUE(prompt.shown.empty());
        } else {
            // Stops the test here if the count is wrong, since the next lines index the first
            // question.
            ASSERT_EQ(prompt.shown.size(), 1u);
            EXPECT_EQ(prompt.shown[0].kind, Prompt::Question);
            EXPECT_EQ(prompt.shown[0].text, c.question);
            EXPECT_EQ(prompt.shown[0].caption, "右键设置");
        }
    }
}

// A cut empties only the text of the slot it frees; a new program there keeps nothing of
// the program that was cut.
TEST_F(ProgramList, NewAfterACutGivesACleanProgram) {
    CBarScreenDlg& w = OpenShown();
    Load({"一", "二"}, 1);
    ProgramRecord& second = w.m_slots[1];
    // Every header field and the colours get values other than the zeros of a cleared record, so
    // that anything left over from the cut program shows up in the comparison.
    second.SetEntryMode(2);
    second.SetSpeed(7);
    second.SetDelay(30);
    second.SetDateTimeFlag(1);
    second.FillColour(2);

    // The cut frees slot 1 and leaves one program, so the new program lands in that same slot.
    input::Click(w.Control(kCut));
    input::Click(w.Control(kNew));

    ProgramRecord clean;
    clean.Clear();
    // Compares whole records byte by byte, which covers header, colours and text at once.
    EXPECT_EQ(std::memcmp(&w.m_slots[1], &clean, sizeof clean), 0);
    EXPECT_EQ(Lines(), Numbered({"一", ""}));
}

// The paste goes in before index 5, so P6 moves to index 6 and each later program moves down one.
// P221 takes the last line, and P222 leaves the list but is kept in the slot for pushed-out
// programs.
TEST_F(ProgramList, PasteIntoAFullListPushesTheLastProgramIntoSlot222) {
    CBarScreenDlg& w = OpenShown();
    LoadFullList(5);
    PutText(w.m_slots[CBarScreenDlg::kSlotClipboard], "新的");
    w.m_bClipValid = 1;

    input::Click(w.Control(kPaste));

    // Must hold before the lines are read, as item gives a null pointer for a row that does not
    // exist.
    ASSERT_EQ(List()->count(), 222);
    EXPECT_EQ(Label(1024), "222");
    EXPECT_EQ(List()->item(5)->text(), "006:新的");
    EXPECT_EQ(List()->item(6)->text(), "007:P6");
    EXPECT_EQ(List()->item(221)->text(), "222:P221");
    EXPECT_EQ(TextOf(w.m_slots[CBarScreenDlg::kSlotPushedOut]), "P222");
    EXPECT_EQ(w.m_lbPrograms.GetCurSel(), 5);
    EXPECT_EQ(Edit()->text(), "新的");
}

// Unlike a paste, a new program is refused when 222 are listed: nothing is pushed out, and the
// list, selection and editor stay as they were.
TEST_F(ProgramList, NewOnAFullListSaysSoAndChangesNothing) {
    CBarScreenDlg& w = OpenShown();
    LoadFullList(7);
    // A copy, not a reference: a reference would compare the slot with itself after the click.
    const ProgramRecord pushedOut = w.m_slots[CBarScreenDlg::kSlotPushedOut];

    input::Click(w.Control(kNew));

    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].kind, Prompt::Failure);
    EXPECT_EQ(prompt.shown[0].text, QString::fromUtf8(str::kListFull));
    EXPECT_EQ(prompt.shown[0].caption, "新建节目");
    EXPECT_EQ(List()->count(), 222);
    EXPECT_EQ(w.m_lbPrograms.GetCurSel(), 7);
    EXPECT_EQ(Edit()->text(), "P8");
    EXPECT_EQ(std::memcmp(&pushedOut, &w.m_slots[CBarScreenDlg::kSlotPushedOut], 1024), 0);
}

TEST_F(ProgramList, LinesShowTheFirst40BytesEvenInsideACharacter) {
    CBarScreenDlg& w = OpenShown();
    // 39 ASCII bytes, then a character whose second byte would be byte 41.
    Load({QString(39, 'a') + "中文", QString(60, 'b')}, 0);
    // The Chinese character takes bytes 40 and 41, and the cut after byte 40 leaves its first
    // half, which decodes to one replacement character.
    EXPECT_EQ(List()->item(0)->text(), "001:" + QString(39, 'a') + QChar(0xFFFD));
    EXPECT_EQ(List()->item(1)->text(), "002:" + QString(40, 'b'));
    EXPECT_EQ(TextOf(w.m_slots[0]), QString(39, 'a') + "中文") << "the slot keeps its text";
}

// A pasted empty program ends the list; the programs behind it come back once its slot
// holds a text again.
TEST_F(ProgramList, AnEmptyProgramEndsTheListAndTheRestComesBack) {
    CBarScreenDlg& w = OpenShown();
    Load({"甲", "乙", "丙", "丁"}, 3);
    input::Click(w.Control(kNew)); // line 005, still empty
    input::Click(w.Control(kCut)); // the clipboard now holds an empty program
    ASSERT_EQ(Lines(), Numbered({"甲", "乙", "丙", "丁"}));

    input::ClickRow(List(), 1);
    // The empty program goes into slot 1 and moves 乙, 丙 and 丁 to slots 2, 3 and 4. The list now
    // ends after slot 0, so the selection falls back from row 1 to row 0.
    input::Click(w.Control(kPaste));
    EXPECT_EQ(Lines(), Numbered({"甲"}));
    EXPECT_EQ(w.m_lbPrograms.GetCurSel(), 0);
    EXPECT_EQ(Edit()->text(), "甲");
    EXPECT_EQ(TextOf(w.m_slots[2]), "乙") << "hidden, not gone";
    EXPECT_EQ(TextOf(w.m_slots[4]), "丁");

    input::Click(w.Control(kNew)); // reuses slot 1
    input::Type(Edit(), "新");
    // Typing changes the text of its own line without rebuilding the list, so the programs in
    // slots 2 to 4 stay hidden although slot 1 is no longer empty.
    EXPECT_EQ(Lines(), Numbered({"甲", "新"}));
    input::Click(w.Control(kUp)); // any rebuild lists the programs again
    EXPECT_EQ(Lines(), Numbered({"新", "甲", "乙", "丙", "丁"}));
}

// Moving an empty program up ends the list before it: the editor then shows the program
// that is selected, and what is typed goes there.
TEST_F(ProgramList, MovingAnEmptyProgramShowsTheProgramSelectedAfterwards) {
    CBarScreenDlg& w = OpenShown();
    Load({"甲", "乙", "丙"}, 0);
    input::Click(w.Control(kNew));
    // The new program sits in slot 3 and changes places with 丙 in slot 2. The list then stops
    // after slot 1, so index 2 is gone and the last remaining line is selected.
    input::Click(w.Control(kUp));
    EXPECT_EQ(Lines(), Numbered({"甲", "乙"}));
    EXPECT_EQ(w.m_lbPrograms.GetCurSel(), 1);
    EXPECT_EQ(Edit()->text(), "乙");
    input::Type(Edit(), "!");
    // The typed character lands in front of the text, and in slot 1, which the editor shows, not
    // in slot 2, where the moved empty program is.
    EXPECT_EQ(TextOf(w.m_slots[1]), "!乙");
    EXPECT_EQ(TextOf(w.m_slots[3]), "丙") << "no longer listed, still in its slot";
}

TEST_F(ProgramList, PowerOnRoundTripOffersOnlyCancelWhileOneIsSet) {
    CBarScreenDlg& w = OpenShown();
    Load({"一", "二", "三", "四", "五"}, 2);
    // An older clipboard text, so that the cancel below can be seen to replace it.
    PutText(w.m_slots[CBarScreenDlg::kSlotClipboard], "旧的");
    w.m_bClipValid = 1;

    prompt.Yes();
    input::DoubleClick(w.Surface(), QPoint(1, 1), Qt::RightButton);
    EXPECT_EQ(Lines(), Numbered({"一", "二", "四", "五"}));
    EXPECT_EQ(w.m_lbPrograms.GetCurSel(), 2);
    EXPECT_EQ(Edit()->text(), "四");
    EXPECT_EQ(TextOf(w.m_slots[CBarScreenDlg::kSlotPowerOn]), "三");

    prompt.Yes();
    input::DoubleClick(w.Surface(), QPoint(1, 1), Qt::RightButton);
    // The prompt is not cleared between the two double clicks, so the second question is at index
    // 1.
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(prompt.shown[1].text, QString::fromUtf8(str::kPowerOnCancel));
    EXPECT_EQ(w.m_bPowerOn, 0);
    EXPECT_EQ(TextOf(w.m_slots[CBarScreenDlg::kSlotClipboard]), "三") << "replaces 旧的";
    EXPECT_TRUE(w.m_slots[CBarScreenDlg::kSlotPowerOn].IsEmpty());
    EXPECT_EQ(Lines(), Numbered({"一", "二", "四", "五"})) << "cancelling leaves the list";

    // The selection is still at index 2, on 四, so pasting before it puts 三 back in its old place
    // and restores the starting order.
    input::Click(w.Control(kPaste));
    EXPECT_EQ(Lines(), Numbered({"一", "二", "三", "四", "五"}));
}

// Only the window's own surface takes the double click: labels and group boxes let it
// through, controls keep it.
TEST_F(ProgramList, RightDoubleClickCountsOnlyOnTheWindowsOwnSurface) {
    CBarScreenDlg& w = OpenShown();
    Load({"一", "二"}, 0);
    // Returns the number of questions asked so far, not those from this click, so the expected
    // values below add up: 0 for the controls, then 1, then 2.
    auto rightDoubleClick = [&](QWidget* target) {
        input::DoubleClick(target, target->rect().center(), Qt::RightButton);
        return prompt.shown.size();
    };
    for (int id : {1001, 1007, 1008, 1012, 1013, 1017})
        EXPECT_EQ(rightDoubleClick(w.Control(id)), 0u) << id;
    // Found by its title, which must match exactly, including the spaces around it.
    QGroupBox* colours = nullptr;
    for (QGroupBox* g : w.Surface()->findChildren<QGroupBox*>())
        if (g->title() == " 字符颜色 ")
            colours = g;
    EXPECT_EQ(rightDoubleClick(colours), 1u) << "its centre lies between two radios";
    EXPECT_EQ(rightDoubleClick(w.Control(1024)), 2u) << "the item counter is a static text";
    input::DoubleClick(w.Surface(), QPoint(1, 1), Qt::LeftButton);
    EXPECT_EQ(prompt.shown.size(), 2u) << "the left button does nothing";
    EXPECT_EQ(w.m_bPowerOn, 0) << "unanswered questions are No";
}
