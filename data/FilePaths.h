#pragma once

#include "data/PathField.h"

#include <QByteArray>

#include <string>
#include <string_view>

// The data file's path rules, on "/" paths.
namespace paths {

// A path as Qt gives it (QFile::encodeName): the file system's bytes.
inline std::string_view View(const QByteArray& path) {
    return std::string_view(path.constData(), static_cast<std::size_t>(path.size()));
}

// The working folder of a first run: the home folder, where Windows has "c:\"; "/" when
// there is none or it does not fit.
void DefaultWorkPath(PathField& workPath);

// The working folder of `filePath`: the path without its last "/" and what follows it.
// The first character is never a cut point, except that a file in "/" gives "/". A path
// with no "/" after its first character stays whole. False, leaving `workPath` as it was,
// when `filePath` is longer than 255 bytes.
bool DeriveWorkPath(std::string_view filePath, PathField& workPath);

// The path of a new, untitled list: the working folder joined with "noname.QSD".
std::string NonamePath(std::string_view workPath);

// Stores NonamePath(workPath). False, leaving `filePath` as it was, when it would be longer
// than 255 bytes.
bool MakeNonamePath(std::string_view workPath, PathField& filePath);

} // namespace paths
