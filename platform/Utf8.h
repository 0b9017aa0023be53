#pragma once

#include <cstddef>
#include <string_view>

// A walk through UTF-8 bytes, one character or one invalid sequence at a time.
namespace utf8 {

struct Step {
    char32_t codePoint; // meaningful only when valid
    std::size_t length; // bytes taken, at least 1
    bool valid;
};

// The character that starts `rest` (not empty). Only well-formed UTF-8 is valid: no overlong
// forms, no surrogates, nothing above U+10FFFF. An invalid sequence is its first byte and the
// continuation bytes after it, up to the length that byte announces.
Step Next(std::string_view rest);

// Length of the sequence at the end of `bytes` that still waits for continuation bytes, 0 if
// none.
std::size_t IncompleteTail(std::string_view bytes);

} // namespace utf8
