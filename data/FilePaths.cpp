/*
 * Works out the working folder and the untitled list's path, leaving the length check to Store so
 * that nothing is cut.
 */
#include "data/FilePaths.h"

#include "res/Strings.h"

#include <QDir>
#include <QFile>

namespace paths {

void DefaultWorkPath(PathField& workPath) {
    const QByteArray home = QFile::encodeName(QDir::homePath());
    if (home.isEmpty() || !Store(workPath, View(home)))
        Store(workPath, "/");
}

bool DeriveWorkPath(std::string_view filePath, PathField& workPath) {
    if (filePath.size() >= kPathFieldSize)
        return false;
    // "/a/b.QSD" cuts at 2 and gives "/a"; "/b.QSD" finds 0, raised to 1, and gives "/"; "b.QSD"
    // finds npos, which keeps it whole.
    std::size_t cut = filePath.size() > 1 ? filePath.find_last_of('/') : std::string_view::npos;
    if (cut == 0)
        cut = 1; // keep the root itself
    return Store(workPath, filePath.substr(0, cut));
}

std::string NonamePath(std::string_view workPath) {
    std::string path(workPath);
    if (path.empty() || path.back() != '/')
        path += '/';
    path += str::kNoname;
    return path;
}

bool MakeNonamePath(std::string_view workPath, PathField& filePath) {
    return Store(filePath, NonamePath(workPath));
}

} // namespace paths
