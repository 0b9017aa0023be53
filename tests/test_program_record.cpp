/*
 * Checks the record of one program: four header bytes, then 510 cells of a colour byte and a
 * character byte. The tests start from a cleared record, write through the setters and read back
 * through getters or raw bytes. SetText takes no length, so it is handed a buffer of all 510
 * cells.
 */
#include "data/ProgramRecord.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

ProgramRecord Cleared() {
    ProgramRecord r;
    r.Clear();
    return r;
}

// The text must fit in 510 bytes; the zeros behind it mark its end.
void PutText(ProgramRecord& r, const char* text) {
    char buffer[ProgramRecord::kCells] = {};
    std::memcpy(buffer, text, std::strlen(text));
    r.SetText(buffer);
}

} // namespace

TEST(ProgramRecord, OffsetsAreTheFileLayout) {
    ProgramRecord r = Cleared();
    r.SetEntryMode(1);
    r.SetSpeed(2);
    r.SetDelay(30);
    r.SetDateTimeFlag(1);
    r.SetCellColour(0, 3);
    PutText(r, "A");
    r.SetCellColour(509, 2);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&r);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 2);
    EXPECT_EQ(bytes[2], 30);
    EXPECT_EQ(bytes[3], 1);
    EXPECT_EQ(bytes[4], 3);
    EXPECT_EQ(bytes[5], 'A');
    // Cell i has its colour at 4 + 2 * i and its character one byte later, so the last colour is
    // at 1022.
    EXPECT_EQ(bytes[4 + 2 * 509], 2);
}

TEST(ProgramRecord, ClearedRecordIsEmptyAndYellow) {
    ProgramRecord r = Cleared();
    EXPECT_EQ(r.TextLength(), 0);
    EXPECT_TRUE(r.IsEmpty());
    // The combined value is zero only if all four fields are.
    EXPECT_EQ(r.GetEntryMode() | r.GetSpeed() | r.GetDelay() | r.GetDateTimeFlag(), 0);
    for (std::uint16_t i = 0; i < ProgramRecord::kCells; ++i)
        ASSERT_EQ(r.GetCellColour(i), 0);
}

TEST(ProgramRecord, TextLengthCountsBytesUpToFirstZero) {
    struct Case {
        const char* text;
        std::size_t size;
        std::uint16_t length;
    } cases[] = {
        {"ab\xBC\xD7", 4, 4}, // two letters and one GBK character
        {"a\0b", 3, 1},       // the byte after the zero is never looked at
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        ProgramRecord r = Cleared();
        char buffer[ProgramRecord::kCells] = {};
        // Copies by the given size, since strlen would stop at the zero inside the second text.
        std::memcpy(buffer, c.text, c.size);
        r.SetText(buffer);
        EXPECT_EQ(r.TextLength(), c.length) << c.text;
    }
}

TEST(ProgramRecord, FullRecordHas510BytesWithoutZero) {
    ProgramRecord r = Cleared();
    char buffer[ProgramRecord::kCells];
    std::memset(buffer, 'x', sizeof buffer);
    r.SetText(buffer);
    EXPECT_EQ(r.TextLength(), 510);
    char out[ProgramRecord::kCells + 1];
    // A marker just past the text: a terminating zero would overwrite it.
    out[510] = '#';
    r.GetText(out);
    EXPECT_EQ(std::memchr(out, 0, 510), nullptr);
    EXPECT_EQ(out[510], '#') << "GetText adds nothing after the 510 bytes";
}

TEST(ProgramRecord, SetTextKeepsColoursAndZeroesTheRest) {
    ProgramRecord r = Cleared();
    for (std::uint16_t i = 0; i < ProgramRecord::kCells; ++i)
        r.SetCellColour(i, static_cast<std::uint8_t>(i % 4));
    char full[ProgramRecord::kCells];
    std::memset(full, 'z', sizeof full);
    // Fills every cell first, so the zeros expected after "abc" must come from the second SetText,
    // not from Clear.
    r.SetText(full);
    PutText(r, "abc");
    EXPECT_EQ(r.TextLength(), 3);
    for (std::uint16_t i = 3; i < ProgramRecord::kCells; ++i)
        ASSERT_EQ(r.GetCellChar(i), 0);
    for (std::uint16_t i = 0; i < ProgramRecord::kCells; ++i)
        ASSERT_EQ(r.GetCellColour(i), i % 4);
}

TEST(ProgramRecord, FillColourReachesEveryCell) {
    ProgramRecord r = Cleared();
    PutText(r, "hi");
    r.FillColour(2);
    EXPECT_EQ(r.TextLength(), 2);
    for (std::uint16_t i = 0; i < ProgramRecord::kCells; ++i)
        ASSERT_EQ(r.GetCellColour(i), 2);
}

TEST(ProgramRecord, EntryModeByteIsStoredWhole) {
    ProgramRecord r = Cleared();
    // 129 needs the top bit; storing seven bits would give back 1.
    r.SetEntryMode(129);
    EXPECT_EQ(r.GetEntryMode(), 129);
}
