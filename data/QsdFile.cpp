/*
 * Converts between the .qsd byte layout and a Header with its ProgramRecord array. The header's
 * numbers are put together and taken apart byte by byte, while records are copied raw, so their
 * layout in memory is their layout in the file. ReadFile and WriteFile only deal with the path and
 * hand the open device to Read and Write, which hold the format.
 */
#include "data/QsdFile.h"

#include "platform/ReplaceFile.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace qsd {
namespace {

std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t Le32(const unsigned char* p) {
    // Each byte is widened before its shift: a byte of 0x80 or more moved up 24 places would not
    // fit a signed int.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void PutLe16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void PutLe32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

bool ReadExactly(QIODevice& in, void* target, std::size_t size) {
    // A short read and the -1 of a failed one both miss the size, so both count as failure.
    return in.read(static_cast<char*>(target), static_cast<qint64>(size)) ==
           static_cast<qint64>(size);
}

bool WriteExactly(QIODevice& out, const void* source, std::size_t size) {
    return out.write(static_cast<const char*>(source), static_cast<qint64>(size)) ==
           static_cast<qint64>(size);
}

} // namespace

Result Read(QIODevice& in, Header& header, ProgramRecord* list, ProgramRecord& powerOn) {
    if (in.isSequential())
        return Result::NotValid;
    unsigned char raw[kHeaderSize];
    if (!ReadExactly(in, raw, sizeof raw) || std::memcmp(raw, kMagic, kMagicSize) != 0)
        return Result::NotValid;

    Header h;
    h.screenNo = Le16(raw + 14);
    h.width = Le16(raw + 16);
    // Clamped before FileSize uses it: a count byte of 230 asks for 222 records, not 230, to be
    // present.
    h.count = raw[18] > kMaxPrograms ? kMaxPrograms : raw[18];
    h.powerOn = Le32(raw + 19);
    const qint64 announced = static_cast<qint64>(FileSize(h) - kHeaderSize);
    // Measured from the current position, just past the header, because the device need not have
    // started at 0.
    if (in.size() - in.pos() < announced)
        return Result::NotValid;

    if (h.powerOn != 0 && !ReadExactly(in, &powerOn, kRecordSize))
        return Result::NotValid;
    if (h.count > 0 && !ReadExactly(in, list, static_cast<std::size_t>(h.count) * kRecordSize))
        return Result::NotValid;
    for (int i = h.count; i < kMaxPrograms; ++i)
        list[i].Clear();
    // Stored last, so a record read that fails leaves the caller's header alone.
    header = h;
    return Result::Ok;
}

Result Write(QIODevice& out, const Header& header, const ProgramRecord* list,
             const ProgramRecord& powerOn) {
    // Checked before the count is cut to one byte, where 256 would be stored as 0.
    if (header.count < 0 || header.count > kMaxPrograms)
        return Result::CannotWrite;
    unsigned char raw[kHeaderSize];
    std::memcpy(raw, kMagic, kMagicSize);
    PutLe16(raw + 14, header.screenNo);
    PutLe16(raw + 16, header.width);
    raw[18] = static_cast<unsigned char>(header.count);
    PutLe32(raw + 19, header.powerOn);
    if (!WriteExactly(out, raw, sizeof raw))
        return Result::CannotWrite;
    if (header.powerOn != 0 && !WriteExactly(out, &powerOn, kRecordSize))
        return Result::CannotWrite;
    // The list's records lie side by side in memory as in the file: one write for them all.
    if (!WriteExactly(out, list, kRecordSize * static_cast<std::size_t>(header.count)))
        return Result::CannotWrite;
    return Result::Ok;
}

Result ReadFile(const char* path, Header& header, ProgramRecord* list, ProgramRecord& powerOn) {
    const QString name = QFile::decodeName(path);
    // Only a regular file: a pipe would block the open, a device would never end.
    QFile file(name);
    if (!QFileInfo(name).isFile() || !file.open(QIODevice::ReadOnly))
        return Result::CannotOpen;
    return Read(file, header, list, powerOn);
}

Result WriteFile(const char* path, const Header& header, const ProgramRecord* list,
                 const ProgramRecord& powerOn, QString* reason) {
    // ReplaceFile takes a yes or no from the writer, so the Result is folded to a bool here and
    // unfolded below.
    const bool written = ReplaceFile(
        QFile::decodeName(path),
        [&](QIODevice& out) { return Write(out, header, list, powerOn) == Result::Ok; }, reason);
    return written ? Result::Ok : Result::CannotWrite;
}

} // namespace qsd
