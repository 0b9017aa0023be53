#pragma once

#include "model/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The data file as the model writes and reads it, byte by byte from the format: the magic
// with its zero byte, screen number and width (16 bits, low byte first), the count byte, the
// 32-bit power-on flag, the power-on record when the flag is not zero, then the list.
namespace model {

struct ListFile {
    std::uint16_t screenNo = 0;
    std::uint16_t width = 128;
    std::uint32_t powerOnFlag = 0;
    Record powerOn{};
    std::vector<Record> list; // at most 222
};

std::string FileImage(const ListFile& f);

// The file's content when its bytes hold a whole data file: the magic, the header and every
// record it announces (a count above 222 is taken as 222). Nothing otherwise.
std::optional<ListFile> ParseImage(const std::string& bytes);

} // namespace model
