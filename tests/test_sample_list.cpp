// The sample list that ships with the program shows what a screen can do: every colour,
// every entry mode, the date flag on and off, in Chinese that the code page holds.
#include "data/QsdFile.h"
#include "platform/Gbk.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(SampleList, ShowsEveryColourEntryModeAndTheDateFlag) {
    ProgramRecord list[qsd::kMaxPrograms];
    ProgramRecord powerOn{};
    qsd::Header header{};
    ASSERT_EQ(qsd::ReadFile(BARSCREEN_SAMPLE, header, list, powerOn), qsd::Result::Ok);
    ASSERT_GE(header.count, 5);
    EXPECT_EQ(header.powerOn, 0u);
    EXPECT_EQ(header.width % 16, 0);
    std::set<int> colours, modes, dateFlags;
    for (int i = 0; i < header.count; ++i) {
        const ProgramRecord& r = list[i];
        ASSERT_FALSE(r.IsEmpty()) << i; // an empty program would end the list there
        modes.insert(r.GetEntryMode());
        dateFlags.insert(r.GetDateTimeFlag());
        EXPECT_LE(r.GetSpeed(), 9) << i;
        EXPECT_TRUE(r.GetDelay() % 10 == 0 && r.GetDelay() <= 250) << i;
        char text[ProgramRecord::kCells];
        const std::string bytes(r.GetText(text), r.TextLength());
        EXPECT_FALSE(gbk::Decode(bytes).contains(QChar::ReplacementCharacter)) << i;
        EXPECT_GT(bytes.size(), gbk::Decode(bytes).size()) << i << ": no Chinese";
        for (std::uint16_t c = 0; c < r.TextLength(); ++c)
            colours.insert(r.GetCellColour(c));
    }
    EXPECT_EQ(colours, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(modes, (std::set<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(dateFlags, (std::set<int>{0, 1}));
}
