/*
 * Runs byte strings through textconv::TextSource and ConvertLines and checks the program lines
 * that come out, the UTF-8 or GBK verdict and how far the device was read. ReadAll carries most of
 * the tests: it puts the bytes in a buffer, converts them, then gathers what the records and the
 * source report. Expected lines are written out by hand, taken from the GBK twin of a UTF-8 text,
 * or made by ReferenceLines. Several tests repeat each text with different chunk sizes, because
 * the result must not depend on where a chunk ends.
 */
#include "tools/LineReader.h"
#include "tools/TextConvert.h"
#include "tools/TextSource.h"

#include "platform/Gbk.h"
#include "support/ReferenceLines.h"

#include <QBuffer>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

// The size is passed on, so zero bytes inside a text survive; the random texts can hold bytes from
// 0 to 31.
QByteArray Bytes(const std::string& s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}

std::string Repeat(const std::string& s, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += s;
    return out;
}

// GBK bytes of UTF-8 source text.
std::string G(const std::string& utf8) {
    return gbk::EncodeUtf8(utf8);
}

// What one conversion gave: the text of each record as GBK bytes, the device position afterwards,
// and the source's verdict and error state.
struct Read {
    std::vector<std::string> lines;
    qint64 devicePos;
    bool utf8;
    bool failed;
};

// Position, verdict and error state are taken after ConvertLines has run, so they describe the
// whole conversion. A small `chunk` forces many refills over the same bytes.
Read ReadAll(const QByteArray& bytes, std::size_t chunk = textconv::TextSource::kDefaultChunk) {
    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    textconv::TextSource source(file, chunk);
    // ConvertLines is given no array size, so there must be room for the 222 programs at which it
    // stops.
    std::vector<ProgramRecord> records(222);
    const int count = textconv::ConvertLines(source, {}, records.data());
    Read r{{}, file.pos(), source.IsUtf8(), source.Failed()};
    char text[ProgramRecord::kCells];
    for (int i = 0; i < count; ++i)
        r.lines.emplace_back(records[i].GetText(text), records[i].TextLength());
    return r;
}

} // namespace

// A line holds at most 510 bytes, and a double-byte character is not split between two lines.
// After 509 letters, 甲 would take bytes 510 and 511, so it moves whole to the next line; after 508
// it ends exactly at byte 510 and stays. Control bytes, the tab among them, end a line, and a line
// without text gives no program. A lead byte followed by a line end or the end of the file has no
// partner and counts as one byte.
TEST(LineReader, LineRulesOnSmallTexts) {
    const std::string a509(509, 'a');
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF, an empty line", G("甲乙\r\n\r\nABC\r\n"), {G("甲乙"), "ABC"}},
        {"control bytes only", "\x01\x02\r\n\t\x1F\n", {}},
        {"empty file", "", {}},
        {"tab inside a line", "ab\tcd", {"ab", "cd"}},
        {"spaces are text", "  x  \n", {"  x  "}},
        {"600 bytes", std::string(600, 'a'), {std::string(510, 'a'), std::string(90, 'a')}},
        {"exactly 510 bytes", std::string(510, 'z') + "\n", {std::string(510, 'z')}},
        {"character across byte 510",
         a509 + G("甲") + std::string(89, 'b'),
         {a509, G("甲") + std::string(89, 'b')}},
        {"character ending at byte 510",
         std::string(508, 'a') + G("甲") + "b",
         {std::string(508, 'a') + G("甲"), "b"}},
        // 0xBC is a trail byte here, not the start of a character.
        {"trail byte that looks like a lead",
         std::string(508, 'a') + "\xBC\xBC" + "x",
         {std::string(508, 'a') + "\xBC\xBC", "x"}},
        {"lone lead byte at the end", a509 + "\xBC", {a509 + "\xBC"}},
        {"lone lead byte before a line end", a509 + "\xBC\nx", {a509 + "\xBC", "x"}},
        {"256 characters", Repeat(G("中"), 256), {Repeat(G("中"), 255), G("中")}},
        // A space is text: the lead byte before it begins the next line.
        {"lead byte and a space at byte 510", a509 + "\x81 ", {a509, "\x81 "}},
    };
    for (const Case& c : cases) {
        const Read r = ReadAll(Bytes(c.text));
        EXPECT_EQ(r.lines, c.lines) << c.what;
        // Texts of ASCII alone, and the empty one, are reported as not UTF-8 too.
        EXPECT_FALSE(r.utf8) << c.what;
    }
}

// Lines are numbered from 0, so the 222nd begins with "221". With 503 to 505 bytes a line, the 222
// programs end at byte 112000 of 151390, which leaves 78 lines that must not matter.
TEST(LineReader, NothingAfterThe222ndProgramIsRead) {
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += std::to_string(i) + std::string(500, 'x') + "\r\n";
    const Read r = ReadAll(Bytes(text));
    ASSERT_EQ(r.lines.size(), 222u);
    EXPECT_EQ(r.lines.back().substr(0, 3), "221");
    // Reading goes by chunks, so the position may pass the last program's end, but not two chunks.
    // The second check keeps the first from holding merely because the whole text is shorter than
    // that.
    EXPECT_LE(r.devicePos, 2 * qint64(textconv::TextSource::kDefaultChunk));
    EXPECT_LT(r.devicePos, qint64(text.size()));
}

// Random texts, rich in lead bytes and long lines, read through buffers of many sizes
// give what the byte-at-a-time reading gives.
TEST(LineReader, BufferedReadingMatchesByteAtATime) {
    // A fixed seed gives the same texts on each run, so the round number in a failure message is
    // enough to find the text again.
    std::mt19937 random(20240611);
    for (int round = 0; round < 120; ++round) {
        // The share of control bytes sets the line length: 0.3 gives lines of a few bytes, 0.01
        // about a hundred, and 0.0005 about two thousand, which are split by the 510-byte limit.
        // Each twentieth round may be up to 120000 bytes long.
        const double controlShare = round % 3 == 0 ? 0.3 : round % 3 == 1 ? 0.01 : 0.0005;
        std::uniform_int_distribution<int> size(0, round % 20 == 0 ? 120000 : 3000);
        std::uniform_real_distribution<double> pick(0, 1);
        // 0xFF starts no UTF-8 sequence: these texts are read as GBK at any chunk size.
        std::string text(static_cast<std::size_t>(size(random)) + 1, '\xFF');
        for (char& c : std::span(text).subspan(1)) {
            // Below controlShare comes a byte from 0 to 31, from there to 0.5 a lead byte 0x81 to
            // 0xFE, and otherwise a byte from 32 to 255. Runs of lead bytes make pairing depend on
            // where the line began, which a wrong restart after a refill would upset.
            const double p = pick(random);
            c = static_cast<char>(p < controlShare ? random() % 32
                                  : p < 0.5        ? 0x81 + random() % 126
                                                   : 32 + random() % 224);
        }
        const ReferenceResult expected = ReferenceLines(Bytes(text));
        // Sizes this small make chunks end inside characters and inside lines in many different
        // places.
        for (std::size_t chunk : {std::size_t(4), std::size_t(7), std::size_t(511),
                                  textconv::TextSource::kDefaultChunk}) {
            const Read r = ReadAll(Bytes(text), chunk);
            ASSERT_EQ(r.lines, expected.lines) << "round " << round << " chunk " << chunk;
            ASSERT_FALSE(r.utf8);
            ASSERT_LE(r.devicePos, FurthestRead(expected, chunk));
        }
    }
}

// The 510-byte limit counts GBK bytes, not those of the file: 甲 has three bytes in UTF-8 and two
// in GBK, yet both forms must split at the same place. In the last text 终 follows 137 full lines
// and 130 letters, well within the 222 programs.
TEST(LineReader, Utf8TextGivesTheLinesOfItsGbkTwin) {
    const std::string long600 = std::string(509, 'a') + "甲" + std::string(89, 'b');
    for (const std::string& utf8 : {std::string("甲乙\r\n\r\nABC\r\n"), long600,
                                    std::string("中文\n") + std::string(70000, 'x') + "终"}) {
        const std::vector<std::string> twin = ReadAll(Bytes(G(utf8))).lines;
        // The byte-order mark must be dropped before the conversion, since gbk::EncodeUtf8 would
        // turn it into a '?' at the start of the first line.
        for (const std::string& file : {utf8, "\xEF\xBB\xBF" + utf8}) {
            const Read r = ReadAll(Bytes(file));
            EXPECT_TRUE(r.utf8);
            EXPECT_EQ(r.lines, twin) << file.substr(0, 20);
        }
    }
    EXPECT_EQ(ReadAll("a😀b\n").lines, std::vector<std::string>{"a?b"});
    // With the mark, invalid sequences do not stop the conversion.
    EXPECT_EQ(ReadAll("\xEF\xBB\xBFx\xFFy").lines, std::vector<std::string>{"x?y"});
    // A character cut by the end of the file is one more.
    EXPECT_EQ(ReadAll(QByteArray("\xEF\xBB\xBF") + "abc\xE4\xB8").lines,
              std::vector<std::string>{"abc?"});
    // A mark alone is no line.
    EXPECT_TRUE(ReadAll("\xEF\xBB\xBF\r\n").lines.empty());
}

// Without a byte-order mark, the bytes the conversion uses decide: valid UTF-8 is UTF-8 when
// it holds a character from U+0800 up or only characters that have a GBK form; anything else
// is GBK bytes. Whatever lies beyond the 222nd program does not count, however near.
TEST(LineReader, EncodingIsDecidedOnTheBytesTheConversionUses) {
    const std::size_t chunk = textconv::TextSource::kDefaultChunk;
    const std::string notice = G("通知 10:30"); // valid UTF-8: U+0368 U+05AA, no GBK forms
    // Uses up all 222 programs, so whatever a case appends to the result lies beyond what may
    // influence the verdict.
    auto times222 = [](const std::string& line) {
        std::string text;
        for (int i = 0; i < 222; ++i)
            text += line + "\n";
        return text;
    };
    // Several texts are built to the byte around the default chunk. With chunk - 1 line ends
    // before 甲, its first byte closes the first chunk and the other two open the next, so the
    // verdict has to wait for them. With chunk - 2 letters before E4 B8, the file ends with the
    // chunk, no third byte comes, and the text is GBK.
    struct Case {
        const char* what;
        std::string text;
        bool utf8;
    } cases[] = {
        {"GBK that is valid UTF-8", notice, false},
        {"the same in UTF-8", "通知 10:30", true},
        {"UTF-8 below U+0800 with GBK forms", "café ×Ω", true},
        {"UTF-8 Chinese and a character without a GBK form", "中ع\n", true},
        {"Chinese after the first chunk", std::string(chunk - 1, 'a') + "中文", true},
        {"one whole chunk cut inside a character", std::string(chunk - 2, 'a') + "\xE4\xB8", false},
        {"GBK that reads as UTF-8 beyond the first chunk",
         notice + std::string(chunk + 100, 'x') + "\n" + G("甲"), false},
        {"UTF-8 programs, then other bytes", times222("中文") + "\xFF\xFE", true},
        {"GBK programs, then UTF-8 Chinese", times222(notice) + "中", false},
        {"a character cut by the first chunk's end", std::string(chunk - 1, '\n') + "甲", true},
        {"a sequence complete at the first chunk's end is judged, not taken as cut",
         std::string(chunk - 2, 'a') + "\xC1\xA1" + G("中文"), false},
        {"a short file is whole: a sequence cut by its end is no UTF-8", "ab\xE4\xB8", false},
    };
    for (const Case& c : cases) {
        // The GBK bytes the conversion should see.
        const std::string gbkText = c.utf8 ? gbk::EncodeUtf8(c.text, '?') : c.text;
        // The reference reads GBK only, so UTF-8 cases are converted first, with the same '?' that
        // the reader puts for a character without a GBK form.
        const std::vector<std::string> expected = ReferenceLines(Bytes(gbkText)).lines;
        // At 4 and 511 bytes the chunk edges fall elsewhere in the same texts, and the verdict
        // must stay the same.
        for (std::size_t size : {std::size_t(4), std::size_t(511), chunk}) {
            const Read r = ReadAll(Bytes(c.text), size);
            EXPECT_EQ(r.utf8, c.utf8) << c.what << ", chunk " << size;
            EXPECT_EQ(r.lines, expected) << c.what << ", chunk " << size;
        }
    }
}

TEST(LineReader, RandomUtf8MatchesItsGbkTwin) {
    std::mt19937 random(7);
    const char32_t kinds[][2] = {{U'a', U'z'}, {1, 31}, {0x4E00, 0x9FA5}, {0x1F600, 0x1F64F}};
    for (int round = 0; round < 60; ++round) {
        // Starting with 中, which lies above U+0800, makes the text UTF-8 without a mark, whatever
        // characters follow.
        std::u32string points = U"中";
        const int n = static_cast<int>(random() % 2000);
        for (int i = 0; i < n; ++i) {
            // One character in three in even rounds, one in four in odd ones, is a letter
            // outright, except where i is a multiple of 50; the others are drawn evenly from the
            // four ranges. In even rounds that makes about half of them letters and a sixth
            // control characters.
            const auto& kind =
                kinds[random() % (round % 2 ? 4 : 3) == 1 && i % 50 ? 0 : random() % 4];
            points += static_cast<char32_t>(kind[0] + random() % (kind[1] - kind[0] + 1));
        }
        const QByteArray utf8 = QString::fromUcs4(points.data(), qsizetype(points.size())).toUtf8();
        const std::string twin =
            gbk::EncodeUtf8(std::string_view(utf8.constData(), std::size_t(utf8.size())), '?');
        const ReferenceResult expected = ReferenceLines(Bytes(twin));
        for (std::size_t chunk : {std::size_t(4), std::size_t(13), std::size_t(4096)}) {
            const Read r = ReadAll(utf8, chunk);
            ASSERT_TRUE(r.utf8);
            ASSERT_EQ(r.lines, expected.lines) << "round " << round << " chunk " << chunk;
        }
    }
}

namespace {

// Gives `good` bytes of 'a', then fails.
class FailingDevice : public QIODevice {
public:
    // Opens itself, so a source can read from it at once.
    explicit FailingDevice(qint64 good) : m_left(good) { open(QIODevice::ReadOnly); }

protected:
    qint64 readData(char* data, qint64 max) override {
        // The error comes only once the good bytes are used up; before that a request for more
        // than is left gets a short count.
        if (m_left == 0)
            return -1;
        const qint64 n = std::min(max, m_left);
        std::memset(data, 'a', std::size_t(n));
        m_left -= n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 m_left;
};

} // namespace

// The 600 letters still become two programs, of 510 and 90 bytes. The count alone does not show
// the error, so a caller has to ask Failed() as well.
TEST(LineReader, ReadErrorEndsTheTextAndIsReported) {
    FailingDevice device(600);
    textconv::TextSource source(device, 256);
    std::vector<ProgramRecord> records(222);
    EXPECT_EQ(textconv::ConvertLines(source, {}, records.data()), 2);
    EXPECT_TRUE(source.Failed());
}

// Well-formed UTF-8 is told apart as Qt's own decoder tells it, at the edges of the encoding
// too; a well-formed character then makes the file UTF-8 from U+0800 up or when GBK has it.
TEST(LineReader, Utf8IsToldApartAtTheEdgesOfTheEncoding) {
    const char* sequences[] = {
        "\xC2\x80",
        "\xC1\xBF" /* overlong */,
        "\xE0\xA0\x80",
        "\xE0\x9F\xBF" /* overlong */,
        "\xED\x9F\xBF",
        "\xED\xA0\x80" /* surrogate */,
        "\xEF\xBF\xBD",
        "\xF0\x90\x80\x80",
        "\xF0\x8F\xBF\xBF" /* overlong */,
        "\xF4\x8F\xBF\xBF",
        "\xF4\x90\x80\x80" /* too high */,
        "\xF5\x80\x80\x80",
        "\x80",
        "\xC2",
        "\xE4\xB8" /* cut */,
        "\xFF",
    };
    for (const char* seq : sequences) {
        const std::string text = std::string("ab ") + seq + " cd\n";
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        // Decoding happens when the result is converted to QString, so hasError() below has an
        // answer only after this line.
        const QString decoded = decoder(QByteArrayView(text.data(), qsizetype(text.size())));
        // Index 3 is the first character after "ab ". Going through toUcs4 keeps a character above
        // U+FFFF in one piece instead of two surrogates.
        const char32_t cp = decoded.toUcs4().at(3);
        // The error flag decides, not a U+FFFD in the result: EF BF BD is that very character,
        // properly encoded.
        const bool utf8 = !decoder.hasError() && (cp >= 0x800 || gbk::CanEncode(cp));
        EXPECT_EQ(ReadAll(Bytes(text)).utf8, utf8) << text;
    }
}
