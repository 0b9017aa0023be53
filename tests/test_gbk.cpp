#include "platform/Gbk.h"

#include <gtest/gtest.h>

TEST(Gbk, RoundTripsChineseAndAscii) {
    struct Case {
        const char* utf8;
        std::string bytes;
    } cases[] = {
        {"AB甲乙c", "AB\xBC\xD7\xD2\xD2"
                    "c"},
        // GBK, but not GB2312.
        {"體", "\xF3\x77"},
        {"喆", "\x86\xB4"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.utf8);
        EXPECT_EQ(gbk::Encode(text), c.bytes) << c.utf8;
        EXPECT_EQ(gbk::Decode(c.bytes), text) << c.utf8;
    }
}

TEST(Gbk, CharacterWithoutGbkFormIsLeftOutOrReplaced) {
    QString text = QString::fromUtf8("a😀b");
    EXPECT_EQ(gbk::Encode(text), "ab");
    EXPECT_EQ(gbk::Encode(text, '?'), "a?b");
    EXPECT_FALSE(gbk::CanEncode(U'😀'));
    EXPECT_TRUE(gbk::CanEncode(U'甲'));
    // One replacement for each character, whatever its length, and for each invalid sequence.
    struct Case {
        const char* utf8;
        const char* bytes;
    } cases[] = {
        {"x\xFFy", "x?y"},
        {"aعb", "a?b"},
        {"a한b", "a?b"},
        {"a\xE4\xB8 b", "a? b"}, // a character cut short
    };
    for (const Case& c : cases)
        EXPECT_EQ(gbk::EncodeUtf8(c.utf8, '?'), c.bytes) << c.utf8;
    EXPECT_EQ(gbk::EncodeUtf8("\xEF\xBB\xBFy", '?'), "?y") << "U+FEFF is a character here";
}

TEST(Gbk, CutDoubleByteCharacterDecodesAsReplacement) {
    EXPECT_EQ(gbk::Decode("A\xBC"), QString::fromUtf8("A\xEF\xBF\xBD"));
}

TEST(Gbk, SafeCutNeverEndsInsideACharacter) {
    struct Case {
        std::string bytes;
        std::size_t limit, cut;
    } cases[] = {
        {"abc", 2, 2},
        {"a\xBC\xD7", 2, 1}, // limit falls inside 甲
        {"a\xBC\xD7", 3, 3},
        {"\xBC\xD7\xD2\xD2", 3, 2},
        {"\xD7\xBC\xBC\xD7", 3, 2}, // trail byte 0xBC is no lead byte here
        {"ab", 10, 2},
        {"ab\x81", 3, 3}, // a lone lead byte at the end is no cut character
    };
    for (const Case& c : cases)
        EXPECT_EQ(gbk::SafeCut(c.bytes, c.limit), c.cut) << c.bytes << " " << c.limit;
}

// The text conversion takes GBK bytes that are also valid UTF-8 below U+0800 as GBK without
// checking them: every such two-byte sequence must be a GBK character.
TEST(Gbk, EveryTwoByteUtf8SequenceIsAGbkCharacter) {
    for (int lead = 0xC2; lead <= 0xDF; ++lead)
        for (int trail = 0x80; trail <= 0xBF; ++trail) {
            const char pair[] = {char(lead), char(trail)};
            const QString text = gbk::Decode(std::string_view(pair, 2));
            ASSERT_EQ(text.size(), 1) << lead << " " << trail;
            ASSERT_NE(text[0], QChar::ReplacementCharacter) << lead << " " << trail;
        }
}
