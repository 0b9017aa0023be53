/*
 * Checks that program lists are written to and read from .qsd files byte for byte, and that a
 * refused or failed operation leaves the earlier state alone. Records filled with seeded patterns
 * go through in-memory buffers first; FileImage supplies the bytes to expect, and the same images,
 * cut or altered, serve as input for reading. Slots starts with known content, so Untouched can
 * tell whether a refused read stored something. The later tests use real paths in temporary
 * folders and make saves fail in different ways, then compare the old file and the folder's
 * listing.
 */
#include "data/QsdFile.h"

#include "support/FailingFileCall.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSlots = qsd::kMaxPrograms;

// A record whose every byte tells which record it is, so misplaced records show.
ProgramRecord Patterned(int seed) {
    ProgramRecord r;
    auto* bytes = reinterpret_cast<unsigned char*>(&r);
    // Bytes wrap at 256 and 31 is odd, so seeds give different records as long as they lie less
    // than 256 apart: 0 to 229 for the oversized file, 999 to 1221 for Slots. Seed 1 starts with
    // byte 32, seed 2 with 63.
    for (std::size_t i = 0; i < sizeof r; ++i)
        bytes[i] = static_cast<unsigned char>(seed * 31 + i * 7 + 1);
    return r;
}

// Copies the bytes, so it may be given a record of a temporary, as with Slots().powerOn below.
QByteArray Bytes(const ProgramRecord& r) {
    return QByteArray(reinterpret_cast<const char*>(&r), sizeof r);
}

// Caller storage as the main window holds it: the list and the power-on slot.
struct Slots {
    ProgramRecord list[kSlots];
    ProgramRecord powerOn;
    // Untouched compares with these four numbers literally, so both places have to change
    // together.
    qsd::Header header{11, 22, 33, 44};
    Slots() {
        for (int i = 0; i < kSlots; ++i)
            list[i] = Patterned(1000 + i);
        powerOn = Patterned(999);
    }
    bool Untouched() const {
        Slots fresh;
        return std::memcmp(list, fresh.list, sizeof list) == 0 &&
               std::memcmp(&powerOn, &fresh.powerOn, sizeof powerOn) == 0 &&
               header.screenNo == 11 && header.width == 22 && header.count == 33 &&
               header.powerOn == 44;
    }
};

qsd::Result ReadBytes(const QByteArray& bytes, Slots& s) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return qsd::Read(buffer, s.header, s.list, s.powerOn);
}

QByteArray WriteBytes(const qsd::Header& h, const ProgramRecord* list,
                      const ProgramRecord& powerOn) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // EXPECT, not ASSERT: a fatal assertion needs a function that returns void.
    EXPECT_EQ(qsd::Write(buffer, h, list, powerOn), qsd::Result::Ok);
    return buffer.data();
}

} // namespace

TEST(QsdFile, ThreeProgramsAreWrittenByteForByteAndReadBack) {
    // 23 header bytes and three records of 1024 make 3095; a set flag adds the power-on record,
    // which makes 4119.
    struct Case {
        std::uint32_t flag;
        qsizetype size;
    } cases[] = {{0, 3095}, {1, 4119}};
    const std::vector<ProgramRecord> three = {Patterned(1), Patterned(2), Patterned(3)};
    const ProgramRecord powerOn = Patterned(9);
    for (const Case& c : cases) {
        const qsd::Header h{5, 320, 3, c.flag};
        // The power-on record is handed over in both cases; with flag 0 it must not reach the
        // file.
        const QByteArray written = WriteBytes(h, three.data(), powerOn);
        const QByteArray expected =
            FileImage(5, 320, 3, c.flag, three, c.flag ? &powerOn : nullptr);
        ASSERT_EQ(written.size(), c.size);
        EXPECT_EQ(written, expected);

        Slots s;
        ASSERT_EQ(ReadBytes(written, s), qsd::Result::Ok);
        EXPECT_EQ(s.header.screenNo, 5);
        EXPECT_EQ(s.header.width, 320);
        EXPECT_EQ(s.header.count, 3);
        EXPECT_EQ(s.header.powerOn, c.flag);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Bytes(s.list[i]), Bytes(three[i]));
        // Without a flag the power-on slot is not the file's business.
        EXPECT_EQ(Bytes(s.powerOn), c.flag ? Bytes(powerOn) : Bytes(Slots().powerOn));
    }
}

TEST(QsdFile, SlotsAfterTheCountAreCleared) {
    Slots s;
    ASSERT_EQ(ReadBytes(FileImage(0, 128, 1, 0, {Patterned(4)}, nullptr), s), qsd::Result::Ok);
    ProgramRecord cleared;
    cleared.Clear();
    // These slots held patterns before the read, so cleared bytes can only come from Read.
    for (int i = 1; i < kSlots; ++i)
        ASSERT_EQ(Bytes(s.list[i]), Bytes(cleared)) << i;
}

TEST(QsdFile, PowerOnFlagIsKeptWhole) {
    const ProgramRecord powerOn = Patterned(7);
    // 0x01000000: only the flag's last byte is set.
    for (std::uint32_t flag : {7u, 0x01000000u}) {
        const QByteArray file = FileImage(63, 480, 0, flag, {}, &powerOn);
        Slots s;
        ASSERT_EQ(ReadBytes(file, s), qsd::Result::Ok) << flag;
        EXPECT_EQ(s.header.powerOn, flag);
        EXPECT_EQ(WriteBytes(s.header, s.list, s.powerOn), file) << flag;
    }
}

TEST(QsdFile, CountAbove222ReadsOnly222) {
    std::vector<ProgramRecord> records;
    for (int i = 0; i < 230; ++i)
        records.push_back(Patterned(i));
    QByteArray file = FileImage(1, 128, 230, 0, records, nullptr);
    Slots s;
    ASSERT_EQ(ReadBytes(file, s), qsd::Result::Ok);
    // The announced 230 is lowered to 222, which matches the records stored and lets the same
    // header be written again below.
    EXPECT_EQ(s.header.count, 222);
    for (int i = 0; i < 222; ++i)
        ASSERT_EQ(Bytes(s.list[i]), Bytes(records[i])) << i;

    records.resize(222);
    EXPECT_EQ(WriteBytes(s.header, s.list, s.powerOn), FileImage(1, 128, 222, 0, records, nullptr));
}

TEST(QsdFile, WhatFollowsTheAnnouncedRecordsIsNotRead) {
    QByteArray file = FileImage(0, 128, 1, 0, {Patterned(1)}, nullptr);
    file.append("trailing bytes");
    // ReadBytes would hide the position, hence a buffer of its own: reading has to stop after the
    // header and one record, 1047 bytes in.
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    Slots s;
    ASSERT_EQ(qsd::Read(buffer, s.header, s.list, s.powerOn), qsd::Result::Ok);
    EXPECT_EQ(buffer.pos(), 23 + 1024);
}

TEST(QsdFile, ShortOrForeignFilesAreRefusedBeforeAnythingIsStored) {
    const ProgramRecord powerOn = Patterned(5);
    // The power-on record comes before the list: the header ends at byte 23, the power-on record
    // at 1047, the list record at 2071. The cuts at 1046 and 1047 + 1023 each stop one byte short
    // of a record's end.
    const QByteArray withPowerOn = FileImage(2, 160, 1, 1, {Patterned(6)}, &powerOn);
    const QByteArray plain = FileImage(2, 160, 1, 0, {Patterned(6)}, nullptr);
    QByteArray foreign = plain;
    // Byte 12 is the last of the magic's text and byte 13 its closing zero; each is changed alone,
    // with the length kept.
    foreign[12] = '1';
    QByteArray noZero = plain;
    noZero[13] = 'X';
    struct Case {
        QByteArray bytes;
        const char* what;
    } cases[] = {
        {{}, "empty"},
        {plain.left(13), "magic cut"},
        {plain.left(14), "magic only"},
        {plain.left(22), "flag cut"},
        {withPowerOn.left(23), "header without the power-on record"},
        {withPowerOn.left(1046), "power-on record cut"},
        {withPowerOn.left(1047 + 1023), "list record cut after a power-on record"},
        {plain.left(23 + 1023), "list record cut"},
        {foreign, "other magic"},
        {noZero, "magic without its zero byte"},
    };
    for (const Case& c : cases) {
        Slots s;
        EXPECT_EQ(ReadBytes(c.bytes, s), qsd::Result::NotValid) << c.what;
        EXPECT_TRUE(s.Untouched()) << c.what;
    }
    // The uncut file is accepted, so the refusals of its shortened forms are due to the cuts.
    Slots whole;
    EXPECT_EQ(ReadBytes(withPowerOn, whole), qsd::Result::Ok);
}

TEST(QsdFile, OnlyARegularFileIsOpened) {
    QTemporaryDir dir;
    // /dev/zero can be opened and would give bytes without end; CannotOpen, not NotValid, shows
    // that it is turned away before its content is judged.
    for (const QByteArray& path : {QFile::encodeName(dir.filePath("none.qsd")),
                                   QFile::encodeName(dir.path()), QByteArray("/dev/zero")}) {
        Slots s;
        EXPECT_EQ(qsd::ReadFile(path.constData(), s.header, s.list, s.powerOn),
                  qsd::Result::CannotOpen)
            << path.constData();
        EXPECT_TRUE(s.Untouched());
    }
}

TEST(QsdFile, FileRoundTripsThroughPaths) {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("列表.qsd"));
    const ProgramRecord list[2] = {Patterned(1), Patterned(2)};
    const ProgramRecord powerOn = Patterned(3);
    ASSERT_EQ(qsd::WriteFile(path.constData(), {9, 96, 2, 1}, list, powerOn), qsd::Result::Ok);
    EXPECT_EQ(FileContents(QFile::decodeName(path)),
              FileImage(9, 96, 2, 1, {list[0], list[1]}, &powerOn));
    Slots s;
    ASSERT_EQ(qsd::ReadFile(path.constData(), s.header, s.list, s.powerOn), qsd::Result::Ok);
    EXPECT_EQ(Bytes(s.list[1]), Bytes(list[1]));
}

TEST(QsdFile, SaveIntoAMissingFolderCannotWrite) {
    QTemporaryDir dir;
    const ProgramRecord r = Patterned(1);
    const QByteArray path = QFile::encodeName(dir.filePath("gone/a.qsd"));
    EXPECT_EQ(qsd::WriteFile(path.constData(), {0, 128, 1, 0}, &r, r), qsd::Result::CannotWrite);
}

// A save that runs out of room (the file size limit stands in for a full disk) leaves
// the old file whole and nothing beside it.
TEST(QsdFile, FailedSaveLeavesTheOldFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.qsd");
    const QByteArray old = FileImage(0, 128, 1, 0, {Patterned(8)}, nullptr);
    PutFile(path, old);
    const ProgramRecord list[3] = {Patterned(1), Patterned(2), Patterned(3)};

    qsd::Result result;
    {
        // The new list needs 3095 bytes and cannot fit in 2000. The old file of 1047 bytes was put
        // in place beforehand, and the block ends before the results are checked.
        FileSizeLimit limit(2000);
        ASSERT_TRUE(limit.Active());
        result = qsd::WriteFile(QFile::encodeName(path).constData(), {0, 128, 3, 0}, list, list[0]);
    }

    EXPECT_EQ(result, qsd::Result::CannotWrite);
    EXPECT_EQ(FileContents(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.qsd"});
}

// The last steps of a save, the sync to disk and putting the file in place, fail: the
// save is a failure and any old file stays whole.
TEST(QsdFile, FailedCommitIsNeverASuccess) {
    struct Case {
        FailingFileCall::Call call;
        bool oldFile;
        const char* what;
    } cases[] = {
        {FailingFileCall::Sync, true, "sync fails"},
        {FailingFileCall::Place, true, "the old file cannot be replaced"},
        {FailingFileCall::Place, false, "the new file cannot be put in place"},
    };
    const ProgramRecord list[2] = {Patterned(1), Patterned(2)};
    const QByteArray old = FileImage(0, 128, 1, 0, {Patterned(8)}, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.qsd");
        if (c.oldFile)
            PutFile(path, old);
        qsd::Result result;
        {
            FailingFileCall failing(c.call);
            result =
                qsd::WriteFile(QFile::encodeName(path).constData(), {0, 128, 2, 0}, list, list[0]);
            // Shows that the save met the intended failure; CannotWrite alone could have another
            // cause.
            ASSERT_GT(FailingFileCall::Failures(), 0) << "the save never made that call";
        }
        EXPECT_EQ(result, qsd::Result::CannotWrite);
        EXPECT_EQ(FileContents(path), c.oldFile ? old : QByteArray());
        // Empty contents would not tell an empty file from none; the listing does.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
                  c.oldFile ? QStringList{"a.qsd"} : QStringList{});
    }
}

TEST(QsdFile, SaveIntoReadOnlyFolderLeavesTheOldFileWhole) {
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    QTemporaryDir dir;
    const QString path = dir.filePath("a.qsd");
    const QByteArray old = FileImage(0, 128, 0, 0, {}, nullptr);
    PutFile(path, old);
    // The folder can be entered and listed but takes no new files. The old file itself keeps its
    // permissions, so a save that wrote over it in place could still succeed and would fail this
    // test.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const ProgramRecord r = Patterned(1);
    EXPECT_EQ(qsd::WriteFile(QFile::encodeName(path).constData(), {0, 128, 1, 0}, &r, r),
              qsd::Result::CannotWrite);
    // Write access is needed again for QTemporaryDir to delete the folder, and the check above is
    // an EXPECT so that this line is reached.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(FileContents(path), old);
}

TEST(QsdFile, CountOutsideTheListIsNeverWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.qsd");
    const QByteArray old = FileImage(0, 128, 0, 0, {}, nullptr);
    PutFile(path, old);
    // Holds 223 records, so the refused count still lies within the array; static keeps some 228
    // KB off the stack.
    static ProgramRecord list[223];
    // One more than the limit is refused outright on writing, whereas reading lowers such a count
    // to 222.
    EXPECT_EQ(qsd::WriteFile(QFile::encodeName(path).constData(), {0, 128, 223, 0}, list, list[0]),
              qsd::Result::CannotWrite);
    EXPECT_EQ(FileContents(path), old);
}
