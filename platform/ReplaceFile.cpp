#include "platform/ReplaceFile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

bool ReplaceFile(const QString& path, const std::function<bool(QIODevice&)>& write,
                 QString* reason) {
    const QFileInfo target(path); // follows links, as the save below does
    if (target.exists() && !target.isFile())
        return false;
    QSaveFile file(path);
    const auto failed = [&](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    // Unbuffered: commit() does not look at a failure of flushing its own buffer, and would
    // put a cut-short or empty file in place of the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(file.errorString());
    if (!write(file)) {
        file.cancelWriting();
        return failed(file.errorString());
    }
    // Synced here: commit() ignores a failed sync, and would report a save whose bytes never
    // reached the disk as done.
    if (::fdatasync(file.handle()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return failed(why);
    }
    return file.commit() || failed(file.errorString());
}
