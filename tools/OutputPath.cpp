/*
 * Works on paths alone: derives the output name and compares two files by identity.
 */
#include "tools/OutputPath.h"

#include <string>
#include <sys/stat.h>

namespace textconv {

bool DeriveOutputPath(std::string_view textPath, PathField& outPath) {
    const std::size_t slash = textPath.rfind('/');
    const std::size_t dot = textPath.rfind('.');
    // A dot in a directory name doesn't count: "/a.b/list" has its dot at 2, slash at 4, giving
    // "/a.b/list.qsd".
    const bool hasExtension =
        dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    std::string path(hasExtension ? textPath.substr(0, dot) : textPath);
    path += ".qsd";
    return paths::Store(outPath, path);
}

bool IsSameFile(const char* a, const char* b) {
    struct stat sa, sb;
    // A path that can't be examined, such as an output not yet created, gives false.
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace textconv
