#include "comm/lines/LineModuleLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

QString LineModulePath() {
    // /proc/self/exe rather than the application object: the loader serves programs and
    // tests that have none.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return QDir::cleanPath(QFileInfo(program).absolutePath() +
                           QStringLiteral("/" BARSCREEN_LINES_RELATIVE));
}

LineEntry LoadLineModule(const QString& path, std::string& reason) {
    // Never unloaded: the lines it made run its code. Loading it again is only a look-up.
    QLibrary library(path);
    const auto entry = reinterpret_cast<LineEntry>(library.resolve(kLineEntryName));
    if (!entry)
        reason = library.errorString().toStdString();
    return entry;
}
