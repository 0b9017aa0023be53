#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// Paths are kept in fixed fields of 256 bytes: at most 255 bytes of the file system's own
// bytes and a terminating zero. A path that does not fit is refused, never cut.
constexpr std::size_t kPathFieldSize = 256;
using PathField = char[kPathFieldSize];

namespace paths {

// Stores `path` with its terminating zero; false, leaving `field` as it was, when it does
// not fit.
inline bool Store(PathField& field, std::string_view path) {
    if (path.size() >= kPathFieldSize)
        return false;
    std::memcpy(field, path.data(), path.size());
    field[path.size()] = '\0';
    return true;
}

// The text of a field; a field with no terminating zero is taken as all 256 bytes, which
// no Store accepts.
inline std::string_view View(const PathField& field) {
    return std::string_view(field, strnlen(field, kPathFieldSize));
}

} // namespace paths
