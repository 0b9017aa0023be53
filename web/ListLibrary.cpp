/*
 * Stores lists as files in one folder, addressed by name. Read, Write and Remove pass the name
 * through ValidName before PathOf turns it into a path, so PathOf itself checks nothing. Content
 * is parsed as a data file on the way in and again on the way out, because a file may have been
 * put in the folder or changed by other means.
 */
#include "web/ListLibrary.h"

#include "data/ListFile.h"
#include "data/ProgramSlots.h"
#include "platform/ReplaceFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr qsizetype kMaxName = 64;
const QString kSuffix = QStringLiteral(".qsd");

} // namespace

bool ListLibrary::ValidName(const QString& name) {
    // The length is in UTF-16 units. Refusing a leading dot also rules out "." and "..", and the
    // character test below rules out both slashes.
    if (name.isEmpty() || name.size() > kMaxName || name.startsWith('.') || name.trimmed() != name)
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return c.isLetterOrNumber() || c == ' ' || c == '.' || c == '_' || c == '-';
    });
}

bool ListLibrary::IsList(const QByteArray& bytes) {
    // Size first, so that oversized input is never copied or parsed.
    if (bytes.size() > kMaxFile)
        return false;
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    qsd::Header header{};
    ProgramSlots programs;
    return qsd::ReadList(buffer, header, programs) == qsd::Result::Ok;
}

QString ListLibrary::PathOf(const QString& name) const {
    return QDir(m_folder).filePath(name + kSuffix);
}

std::vector<ListLibrary::Entry> ListLibrary::Lists() const {
    std::vector<Entry> lists;
    const QFileInfoList files =
        QDir(m_folder).entryInfoList({QStringLiteral("*.qsd")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString name = file.fileName().chopped(kSuffix.size());
        // A file whose name Read would refuse is left out, so each name listed can be passed back.
        if (ValidName(name))
            lists.push_back({name, file.size(), file.lastModified().toUTC()});
    }
    return lists;
}

ListLibrary::Result ListLibrary::Read(const QString& name, QByteArray& bytes) const {
    if (!ValidName(name))
        return Result::BadName;
    QFile file(PathOf(name));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return Result::NotFound;
    // One byte more than the limit is enough for IsList to see that a file is too large, without
    // reading the rest. `bytes` is filled even when the result is NotValid.
    bytes = file.read(kMaxFile + 1);
    return IsList(bytes) ? Result::Ok : Result::NotValid;
}

ListLibrary::Result ListLibrary::Write(const QString& name, const QByteArray& bytes) {
    if (!ValidName(name))
        return Result::BadName;
    // Checked before the disk is touched, so refused bytes leave an existing list of that name as
    // it was.
    if (!IsList(bytes))
        return Result::NotValid;
    QDir().mkpath(m_folder);
    const bool written =
        ReplaceFile(PathOf(name), [&](QIODevice& out) { return out.write(bytes) == bytes.size(); });
    return written ? Result::Ok : Result::CannotWrite;
}

ListLibrary::Result ListLibrary::Remove(const QString& name) {
    if (!ValidName(name))
        return Result::BadName;
    QFile file(PathOf(name));
    if (!QFileInfo(file).isFile())
        return Result::NotFound;
    return file.remove() ? Result::Ok : Result::CannotWrite;
}
