#pragma once

#include "model/Record.h"

#include <string>
#include <vector>

// The text conversion as the model expects it: a UTF-8 file (with its byte-order mark, or
// valid UTF-8) is taken in the code page first; any byte below 32 ends a line; blank lines
// give no program; a line goes on as the next program after 510 bytes, never splitting a
// two-byte character; at most 222 programs.
namespace model {

struct ConvertChoice {
    int screen = -1, width = -1, mode = -1, speed = -1, delay = -1, date = 0, colour = -1;
};

std::vector<Record> ConvertText(const std::string& fileBytes, const ConvertChoice& c);

// The data file written beside a text file: the name's own extension (from its last ".")
// replaced by ".qsd", or ".qsd" appended.
std::string OutputPath(const std::string& textPath);

} // namespace model
