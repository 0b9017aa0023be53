#pragma once

#include "tools/TextSource.h"

#include <cstddef>

namespace textconv {

constexpr std::size_t kLineBytes = 510;
// A line of text and its terminating zero; every byte after the line is zero.
using LineBuffer = char[kLineBytes + 1];

// Reads the next line of `source` into `line` and returns its length. Any byte below 32
// ends a line and is consumed; such bytes before the first text byte are skipped, so the
// result is 0 only at the end of the file. A line stops at 510 bytes, the rest becoming the
// next line, and never ends inside a double-byte GBK character: when the 510th byte would
// start one that goes on in the text, the line ends before it.
std::size_t ReadLine(TextSource& source, LineBuffer& line);

} // namespace textconv
