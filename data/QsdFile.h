#pragma once

#include "data/ProgramRecord.h"

#include <QString>

#include <cstddef>
#include <cstdint>

class QIODevice;

// The data file (.qsd): a 23-byte header, the power-on record when the header's flag is
// not zero, then the list's records, all numbers little-endian.
namespace qsd {

constexpr int kMaxPrograms = 222;
constexpr std::size_t kMagicSize = 14;
constexpr char kMagic[kMagicSize] = "Wendrell V1.0"; // with its zero byte
constexpr std::size_t kHeaderSize = 23;
constexpr std::size_t kRecordSize = sizeof(ProgramRecord);

enum class Result {
    Ok,
    CannotOpen,  // the file cannot be opened for reading
    NotValid,    // wrong magic, or the file ends before what its header announces
    CannotWrite, // the file cannot be created, written or put in place
};

struct Header {
    std::uint16_t screenNo;
    std::uint16_t width;
    int count;             // programs in the list, 0-222
    std::uint32_t powerOn; // kept whole; a power-on record follows when not zero
};

// Size of a file with this header.
constexpr std::size_t FileSize(const Header& h) {
    return kHeaderSize + (h.powerOn != 0 ? kRecordSize : 0) +
           static_cast<std::size_t>(h.count) * kRecordSize;
}

// Reads a data file from the current position of a random-access device. `list` has room
// for 222 records. A count above 222 is taken as 222 and whatever follows the announced
// records is not read. On success `list[0..count)` hold the file's records and the rest of
// the 222 are cleared; `powerOn` is loaded only when the flag is not zero and otherwise
// left as it was. Before anything is stored the device is checked to hold all that the
// header announces: on NotValid `header`, `list` and `powerOn` are as they were (unless the
// file shrinks while it is being read). A sequential device is refused as NotValid, since
// its length cannot be checked first.
Result Read(QIODevice& in, Header& header, ProgramRecord* list, ProgramRecord& powerOn);

// Writes the header and records; `powerOn` is written only when the flag is not zero.
// CannotWrite when any write fails, and before writing anything when `header.count` is
// outside 0-222.
Result Write(QIODevice& out, const Header& header, const ProgramRecord* list,
             const ProgramRecord& powerOn);

// Opens `path` (zero-terminated file system bytes) for reading, others may read and write
// it meanwhile, and reads it as Read does. CannotOpen when it cannot be opened or is no
// regular file.
Result ReadFile(const char* path, Header& header, ProgramRecord* list, ProgramRecord& powerOn);

// Writes `path` through a file beside it that is renamed into place once complete, so a
// failed save (full disk, no permission, missing folder) leaves any old file whole. A path
// that names a folder, a pipe or a device is refused (see ReplaceFile); `reason`, when
// given, says why a write failed in the system's words.
Result WriteFile(const char* path, const Header& header, const ProgramRecord* list,
                 const ProgramRecord& powerOn, QString* reason = nullptr);

} // namespace qsd
