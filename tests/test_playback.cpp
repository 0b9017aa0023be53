#include "sim/screen/Playback.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

ProgramRecord Program(const char* text, std::uint8_t mode, std::uint8_t speed, std::uint8_t delay,
                      std::uint8_t dateTime = 0) {
    ProgramRecord r;
    r.Clear();
    r.SetEntryMode(mode);
    r.SetSpeed(speed);
    r.SetDelay(delay);
    r.SetDateTimeFlag(dateTime);
    char buffer[ProgramRecord::kCells] = {};
    std::memcpy(buffer, text, std::strlen(text));
    r.SetText(buffer);
    return r;
}

// What plays, in order, over `until` milliseconds looked at every 10 ms: "223", "0", "live",
// "date", "time", "-" (dark).
std::vector<std::string> Sequence(Playback& p, const ScreenState& s, Playback::Millis from,
                                  Playback::Millis until) {
    std::vector<std::string> seen;
    for (Playback::Millis t = from; t < until; t += 10) {
        const BarView v = p.View(s, t);
        std::string what = v.kind == BarView::Kind::Blank  ? "-"
                           : v.kind == BarView::Kind::Date ? "date"
                           : v.kind == BarView::Kind::Time ? "time"
                           : v.program >= 0                ? std::to_string(v.program)
                                                           : v.source;
        if (seen.empty() || seen.back() != what)
            seen.push_back(what);
    }
    return seen;
}

using Seq = std::vector<std::string>;

} // namespace

TEST(Playback, ResetPlaysPowerOnOnceThenTheLoop) {
    ScreenState s;
    s.powerOn = Program("ON", 3, 0, 10);     // 1 s
    s.programs[0] = Program("AA", 3, 0, 10); // 1 s
    s.programs[1] = Program("", 3, 0, 10);   // empty: passed over
    s.programs[2] = Program("CC", 3, 0, 20); // 2 s
    s.programs[3] = Program("DD", 3, 0, 10); // beyond the count
    s.count = 3;
    Playback p;
    p.Reset(0);
    EXPECT_EQ(Sequence(p, s, 0, 6990), (Seq{"223", "0", "2", "0", "2"}));
}

TEST(Playback, NothingToPlayIsDarkUntilProgramsCome) {
    ScreenState s;
    Playback p;
    p.Reset(0);
    EXPECT_EQ(Sequence(p, s, 0, 500), (Seq{"-"}));
    s.programs[0] = Program("AA", 3, 0, 10);
    s.count = 1;
    EXPECT_EQ(Sequence(p, s, 500, 2000), (Seq{"0"}));
}

TEST(Playback, InsertPlaysOnceAndTheInterruptedProgramStartsOver) {
    ScreenState s;
    s.programs[0] = Program("AA", 3, 0, 20);
    s.programs[1] = Program("BB", 3, 0, 20);
    s.count = 2;
    Playback p;
    p.Reset(0);
    EXPECT_EQ(Sequence(p, s, 0, 3000), (Seq{"0", "1"}));
    p.Insert(Program("IN", 3, 0, 10), s.width, 3000);
    EXPECT_EQ(Sequence(p, s, 3000, 8000), (Seq{"insert", "1", "0"}));
}

TEST(Playback, LiveStaysUntilTheNextCommand) {
    ScreenState s;
    s.programs[0] = Program("AA", 3, 0, 10);
    s.count = 1;
    Playback p;
    p.Reset(0);
    p.Live(Program("LIVE", 0, 9, 0, 1), s.width, 100);
    EXPECT_EQ(Sequence(p, s, 100, 60000), (Seq{"live"})); // no date and time either
    p.Command(60000);
    EXPECT_EQ(Sequence(p, s, 60000, 61000), (Seq{"0"}));
}

TEST(Playback, StillProgramKeepsTheLoopAndDateTimeFollowsOthers) {
    ScreenState s;
    s.programs[0] = Program("AA", 3, 0, 10, 1);
    s.programs[1] = Program("BB", 3, 0, 250, 1); // 静止
    s.count = 2;
    Playback p;
    p.Reset(0);
    EXPECT_EQ(Sequence(p, s, 0, 100000), (Seq{"0", "date", "time", "1"}));
}

TEST(Playback, EntryModesMoveTheTextAsDocumented) {
    struct Case {
        const char* name;
        ProgramRecord record;
        int width;
        Playback::Millis at;
        int x, y;
        bool lit;
        std::size_t pageBytes;
    };
    const Case cases[] = {
        // 左移, speed 9: 10 ms a column, from x = 32 to 0 for a text that fits.
        {"left, start", Program("AB", 0, 9, 10), 32, 0, 32, 0, true, 2},
        {"left, 10 steps", Program("AB", 0, 9, 10), 32, 105, 22, 0, true, 2},
        {"left, holds at 0", Program("AB", 0, 9, 10), 32, 500, 0, 0, true, 2},
        // speed 0: 100 ms a column.
        {"left, slow", Program("AB", 0, 0, 10), 32, 1050, 22, 0, true, 2},
        // A longer text stops with its end at the right edge: 6 letters, 48 columns.
        {"left, long text ends right", Program("ABCDEF", 0, 9, 10), 32, 1000, -16, 0, true, 6},
        // 下移: comes down from 16 rows above; 上移: up from 16 rows below.
        {"down, start", Program("AB", 1, 9, 10), 32, 0, 0, -16, true, 2},
        {"down, 6 steps", Program("AB", 1, 9, 10), 32, 65, 0, -10, true, 2},
        {"up, 6 steps", Program("AB", 2, 9, 10), 32, 65, 0, 10, true, 2},
        {"up, done", Program("AB", 2, 9, 10), 32, 170, 0, 0, true, 2},
        // 闪烁: half a second lit, half dark.
        {"flash, lit", Program("AB", 4, 255, 30), 32, 200, 0, 0, true, 2},
        {"flash, dark", Program("AB", 4, 255, 30), 32, 700, 0, 0, false, 2},
        // Pages as wide as the bar: 直接显示 of 6 letters on 32 columns, 1 s each.
        {"direct, first page", Program("ABCDEF", 3, 255, 10), 32, 500, 0, 0, true, 4},
        {"direct, second page", Program("ABCDEF", 3, 255, 10), 32, 1500, 0, 0, true, 2},
        // A Chinese character is not cut between pages: "A中B" on 16 columns.
        {"pages keep characters whole",
         Program("A\xD6\xD0"
                 "B",
                 3, 255, 10),
         16, 1500, 0, 0, true, 2},
    };
    for (const Case& c : cases) {
        ScreenState s;
        s.width = static_cast<std::uint16_t>(c.width);
        Playback p;
        p.Insert(c.record, c.width, 0);
        const BarView v = p.View(s, c.at);
        EXPECT_EQ(v.kind, BarView::Kind::Text) << c.name;
        EXPECT_EQ(v.x, c.x) << c.name;
        EXPECT_EQ(v.y, c.y) << c.name;
        EXPECT_EQ(v.lit, c.lit) << c.name;
        EXPECT_EQ(v.chars.size(), c.pageBytes) << c.name;
    }
}
