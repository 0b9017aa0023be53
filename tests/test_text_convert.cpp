/*
 * Checks the conversion of text lines into program records without a window: first the records
 * made in memory, then the data file written from them, then the rules for its path. Text reaches
 * ConvertLines from a buffer, or ReadTextFile from a real file; the same records, count and
 * settings then go to WriteDataFile. The path tests cover how the output name is derived from the
 * text file's name, and how two names for one file are recognised. Real files live in temporary
 * folders.
 */
#include "tools/OutputPath.h"
#include "tools/TextConvert.h"
#include "tools/TextSource.h"

#include "support/FileBytes.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The converter gets a bare pointer to the records, without a size, so the vector must be large
// enough beforehand. A count of -1 shows whether a call has written one.
struct Storage {
    std::vector<ProgramRecord> records = std::vector<ProgramRecord>(222);
    int count = -1;
};

// The buffer has to be open for reading before the source takes it.
int Convert(const QByteArray& text, const textconv::ConvertSettings& s, Storage& out) {
    QBuffer file;
    file.setData(text);
    file.open(QIODevice::ReadOnly);
    textconv::TextSource source(file);
    out.count = textconv::ConvertLines(source, s, out.records.data());
    return out.count;
}

// An empty name gives the folder itself, which one test uses as a path that is no regular file.
QByteArray Path(const QTemporaryDir& dir, const char* name) {
    return QFile::encodeName(dir.filePath(QString::fromUtf8(name)));
}

// The decoded QString selects the overload from FileBytes.h, not this one again.
void PutFile(const QByteArray& path, const QByteArray& bytes) {
    PutFile(QFile::decodeName(path), bytes);
}

} // namespace

// Delay is the list index times ten, cut to a byte: 25 gives 250, and -1 gives -10, stored as 246.
// The other indexes are stored as they are, so -1 becomes 255.
TEST(TextConvert, EveryProgramGetsTheDialogsAttributes) {
    struct Case {
        textconv::ConvertSettings s;
        std::uint8_t mode, speed, delay, date, colour;
    } cases[] = {
        {{0, 3, 1, 4, 25, 1, 2}, 1, 4, 250, 1, 2}, // "静止"
        {{0, 3, 2, 9, 24, 0, 0}, 2, 9, 240, 0, 0},
        {{0, 3, 0, -1, 0, 0, 3}, 0, 255, 0, 0, 3}, // no speed entry
        {{0, 3, -1, 0, -1, 0, -1}, 255, 0, 246, 0, 255},
    };
    for (const Case& c : cases) {
        Storage out;
        ASSERT_EQ(Convert("one\ntwo\n", c.s, out), 2);
        for (int i = 0; i < 2; ++i) {
            const ProgramRecord& r = out.records[i];
            EXPECT_EQ(r.GetEntryMode(), c.mode);
            EXPECT_EQ(r.GetSpeed(), c.speed);
            EXPECT_EQ(r.GetDelay(), c.delay);
            EXPECT_EQ(r.GetDateTimeFlag(), c.date);
            // The colour goes into the unused cells too, while their characters stay 0.
            for (std::uint16_t cell = 0; cell < ProgramRecord::kCells; ++cell)
                ASSERT_EQ(r.GetCellColour(cell), c.colour) << cell;
            EXPECT_EQ(r.TextLength(), 3);
            for (std::uint16_t cell = 3; cell < ProgramRecord::kCells; ++cell)
                ASSERT_EQ(r.GetCellChar(cell), 0) << cell;
        }
    }
}

// A text of 510 characters leaves no room for a closing zero, so TextLength must stop at the end
// of the record by itself.
TEST(TextConvert, FullLineHasNoZeroCell) {
    Storage out;
    ASSERT_EQ(Convert(QByteArray(510, 'z'), {}, out), 1);
    EXPECT_EQ(out.records[0].TextLength(), 510);
}

// The blank line makes no program, so the count is 2. Width index 3 is stored as (3 + 5) * 16 =
// 128, the 0x80 in the header, low byte first.
TEST(TextConvert, DataFileCarriesScreenNumberWidthAndNoPowerOn) {
    QTemporaryDir dir;
    const QByteArray text = Path(dir, "news.txt");
    PutFile(text, "甲乙\r\n\r\nABC\r\n");
    textconv::ConvertSettings s;
    s.screenIndex = 7;
    s.widthIndex = 3;
    s.colourIndex = 1;
    Storage out;
    ASSERT_EQ(textconv::ReadTextFile(text.constData(), s, out.records.data(), out.count),
              textconv::ReadResult::Ok);
    ASSERT_EQ(out.count, 2);

    const QByteArray data = Path(dir, "news.qsd");
    ASSERT_EQ(textconv::WriteDataFile(data.constData(), s, out.records.data(), out.count),
              qsd::Result::Ok);
    const QByteArray bytes = FileContents(QFile::decodeName(data));
    ASSERT_EQ(bytes.size(), 23 + 2 * 1024);
    // The length is given because the header holds zero bytes, which would end the literal early.
    EXPECT_EQ(bytes.left(23), QByteArray("Wendrell V1.0\0\x07\0\x80\0\x02\0\0\0\0", 23));
    EXPECT_EQ(bytes.mid(23 + 1024, 1024),
              QByteArray(reinterpret_cast<const char*>(&out.records[1]), 1024));

    // The width index -1 still takes its low 16 bits: (-1 + 5) * 16.
    s.widthIndex = -1;
    s.screenIndex = -1;
    const qsd::Header h = textconv::ConvertedHeader(s, 0);
    EXPECT_EQ(h.width, 64);
    EXPECT_EQ(h.screenNo, 0xFFFF);
}

TEST(TextConvert, OnlyARegularTextFileIsOpened) {
    QTemporaryDir dir;
    // A missing file, a folder and a device that would deliver bytes without end; the count stays
    // untouched for each.
    for (const QByteArray& path : {Path(dir, "none.txt"), Path(dir, ""), QByteArray("/dev/zero")}) {
        Storage out;
        EXPECT_EQ(textconv::ReadTextFile(path.constData(), {}, out.records.data(), out.count),
                  textconv::ReadResult::CannotOpen)
            << path.constData();
        EXPECT_EQ(out.count, -1);
    }
}

// Just the last extension of the file name goes; a dot in a folder name, as in v1.2, must not be
// taken for one.
TEST(TextConvert, OutputPathReplacesTheFileNamesExtension) {
    struct Case {
        const char* text;
        const char* data;
    } cases[] = {
        {"/texts/news.txt", "/texts/news.qsd"},
        {"/texts/news.old.txt", "/texts/news.old.qsd"},
        {"/texts/readme", "/texts/readme.qsd"},
        {"/data/v1.2/news.txt", "/data/v1.2/news.qsd"},
        {"/data/v1.2/readme", "/data/v1.2/readme.qsd"},
        {"news.txt", "news.qsd"},
        {"/texts/a.QSD", "/texts/a.qsd"},
    };
    for (const Case& c : cases) {
        PathField out;
        ASSERT_TRUE(textconv::DeriveOutputPath(c.text, out)) << c.text;
        EXPECT_EQ(paths::View(out), c.data);
    }
}

TEST(TextConvert, OutputPathThatDoesNotFitIsRefused) {
    // The folder is 242 bytes long: with 9 more and the 4 of ".qsd" the path has 255 and fits. One
    // more is refused, and the field keeps its former content.
    const std::string folder = "/" + std::string(240, 'd') + "/";
    PathField out;
    ASSERT_TRUE(textconv::DeriveOutputPath(folder + std::string(9, 'n'), out));
    EXPECT_EQ(paths::View(out).size(), 255u);
    std::memcpy(out, "kept", 5);
    EXPECT_FALSE(textconv::DeriveOutputPath(folder + std::string(10, 'n'), out));
    EXPECT_STREQ(out, "kept");
}

// Equal content does not make two files the same, and a path that does not exist matches nothing,
// not even itself.
TEST(TextConvert, SameFileIsFoundThroughLinks) {
    QTemporaryDir dir;
    const QByteArray a = Path(dir, "a.qsd"), b = Path(dir, "b.qsd"), hard = Path(dir, "h.qsd"),
                     soft = Path(dir, "s.txt"), none = Path(dir, "n.qsd");
    PutFile(a, "x");
    PutFile(b, "x");
    ASSERT_EQ(link(a.constData(), hard.constData()), 0);
    ASSERT_EQ(symlink(a.constData(), soft.constData()), 0);
    EXPECT_TRUE(textconv::IsSameFile(a.constData(), a.constData()));
    EXPECT_TRUE(textconv::IsSameFile(hard.constData(), a.constData()));
    EXPECT_TRUE(textconv::IsSameFile(soft.constData(), a.constData()));
    EXPECT_FALSE(textconv::IsSameFile(a.constData(), b.constData()));
    EXPECT_FALSE(textconv::IsSameFile(a.constData(), none.constData()));
    EXPECT_FALSE(textconv::IsSameFile(none.constData(), a.constData()));
    EXPECT_FALSE(textconv::IsSameFile(none.constData(), none.constData())) << "neither exists";

    // The roots of two file systems with one inode number.
    struct stat proc, sys;
    // The asserts secure the premise: with different inode numbers the last check would also pass
    // for a comparison that ignores the device.
    ASSERT_EQ(stat("/proc", &proc), 0);
    ASSERT_EQ(stat("/sys", &sys), 0);
    ASSERT_EQ(proc.st_ino, sys.st_ino);
    ASSERT_NE(proc.st_dev, sys.st_dev);
    EXPECT_FALSE(textconv::IsSameFile("/proc", "/sys"));
}
