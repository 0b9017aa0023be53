#include "platform/ReplaceFile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

bool ReplaceFile(const QString& path, const std::function<bool(QIODevice&)>& write) {
    const QFileInfo target(path); // follows links, as the save below does
    if (target.exists() && !target.isFile())
        return false;
    QSaveFile file(path);
    // Unbuffered: commit() does not look at a failure of flushing its own buffer, and would
    // put a cut-short or empty file in place of the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // Synced here: commit() ignores a failed sync, and would report a save whose bytes never
    // reached the disk as done.
    if (!write(file) || ::fdatasync(file.handle()) != 0) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
