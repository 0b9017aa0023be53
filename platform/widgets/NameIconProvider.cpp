#include "platform/widgets/NameIconProvider.h"

#include <QFileInfo>

QMimeType CNameIconProvider::TypeByName(const QFileInfo& info) const {
    return m_types.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

QIcon CNameIconProvider::icon(const QFileInfo& info) const {
    if (info.isRoot())
        return icon(Drive);
    if (info.isDir())
        return icon(Folder);
    return QIcon::fromTheme(TypeByName(info).iconName(), icon(File));
}

QString CNameIconProvider::type(const QFileInfo& info) const {
    // Qt's names for folders, drives and links come from the file's kind, not its bytes.
    if (!info.isFile())
        return QFileIconProvider::type(info);
    const QMimeType type = TypeByName(info);
    return type.comment().isEmpty() ? type.name() : type.comment();
}
