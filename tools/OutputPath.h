#pragma once

#include "data/PathField.h"

#include <string_view>

namespace textconv {

// The data file for a text file: the file name's own extension (from its last ".") replaced
// by ".qsd", or ".qsd" appended when the name has none. False, leaving `outPath` as it
// was, when the result would be longer than 255 bytes.
bool DeriveOutputPath(std::string_view textPath, PathField& outPath);

// True when both paths name one existing file (also through links).
bool IsSameFile(const char* a, const char* b);

} // namespace textconv
