#include "comm/NetworkLineLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

QString NetworkLineModulePath() {
    // /proc/self/exe rather than the application object: the loader serves programs and
    // tests that have none.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return QDir::cleanPath(QFileInfo(program).absolutePath() +
                           QStringLiteral("/" BARSCREEN_NETLINE_RELATIVE));
}

NetworkLineEntry LoadNetworkLineModule(const QString& path, std::string& reason) {
    // Never unloaded: the lines it made run its code. Loading it again is only a look-up.
    QLibrary library(path);
    const auto entry = reinterpret_cast<NetworkLineEntry>(library.resolve(kNetworkLineEntryName));
    if (!entry)
        reason = library.errorString().toStdString();
    return entry;
}
