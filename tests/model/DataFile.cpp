/*
 * Writes a list file as bytes and reads it back, with FileImage and ParseImage keeping one field
 * order, so a change to either needs its counterpart in the other.
 */
#include "model/DataFile.h"

#include <algorithm>

namespace model {

namespace {

// The length 14 takes in the literal's own terminating zero: 13 characters and one zero byte.
const std::string kMagic("Wendrell V1.0", 14);

void Put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// Goes from the last byte down, so that the first byte ends up lowest: 80 00 gives 0x0080, 128.
// The range is not tested here; ParseImage compares sizes before it calls.
std::uint32_t Get(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

Record RecordAt(const std::string& b, std::size_t at) {
    Record r;
    std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(at), r.size(), r.begin());
    return r;
}

} // namespace

std::string FileImage(const ListFile& f) {
    std::string out = kMagic;
    Put16(out, f.screenNo);
    Put16(out, f.width);
    out += static_cast<char>(f.list.size());
    Put16(out, f.powerOnFlag & 0xFFFF);
    Put16(out, f.powerOnFlag >> 16);
    if (f.powerOnFlag != 0)
        out.append(f.powerOn.begin(), f.powerOn.end());
    for (const Record& r : f.list)
        out.append(r.begin(), r.end());
    return out;
}

std::optional<ListFile> ParseImage(const std::string& bytes) {
    // Magic 14, screen number 2, width 2, count 1 and flag 4 make 23 bytes.
    constexpr std::size_t kHeader = 23;
    if (bytes.size() < kHeader || bytes.compare(0, kMagic.size(), kMagic) != 0)
        return std::nullopt;
    ListFile f;
    f.screenNo = static_cast<std::uint16_t>(Get(bytes, 14, 2));
    f.width = static_cast<std::uint16_t>(Get(bytes, 16, 2));
    const std::size_t count = std::min<std::size_t>(static_cast<unsigned char>(bytes[18]), 222);
    f.powerOnFlag = Get(bytes, 19, 4);
    std::size_t at = kHeader;
    if (f.powerOnFlag != 0) {
        if (bytes.size() < at + 1024)
            return std::nullopt;
        f.powerOn = RecordAt(bytes, at);
        at += 1024;
    }
    // Bytes after the last announced record are ignored.
    if (bytes.size() < at + count * 1024)
        return std::nullopt;
    for (std::size_t k = 0; k < count; ++k)
        f.list.push_back(RecordAt(bytes, at + k * 1024));
    return f;
}

} // namespace model
