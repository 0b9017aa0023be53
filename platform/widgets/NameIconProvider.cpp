/*
 * Chooses icons and type names from a file's kind first and its name second, without opening the
 * file.
 */
#include "platform/widgets/NameIconProvider.h"

#include "res/Strings.h"

#include <QFileInfo>

QMimeType CNameIconProvider::TypeByName(const QFileInfo& info) const {
    return m_types.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

QIcon CNameIconProvider::icon(const QFileInfo& info) const {
    // A root is also a directory, so it has to be tested first.
    if (info.isRoot())
        return icon(Drive);
    if (info.isDir())
        return icon(Folder);
    // The plain file icon stands in when the theme has none for the type.
    return QIcon::fromTheme(TypeByName(info).iconName(), icon(File));
}

QString CNameIconProvider::type(const QFileInfo& info) const {
    // Named by the file's kind, not its bytes; Qt's Chinese catalogue has no such names.
    if (info.isRoot())
        return QString::fromUtf8(str::kDriveType);
    if (info.isDir())
        return QString::fromUtf8(str::kFolderType);
    // Devices and pipes, for example, end here.
    if (!info.isFile())
        return QString::fromUtf8(str::kUnknownType);
    const QMimeType type = TypeByName(info);
    return type.comment().isEmpty() ? type.name() : type.comment();
}
