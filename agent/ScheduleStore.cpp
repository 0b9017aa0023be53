/*
 * Keeps a schedule in a folder of its own for the screen: the message in one file, and each list's
 * data in a file named by its digest. Save writes the lists before the message that refers to them
 * and deletes old files last, so an interruption between steps leaves a message whose lists are
 * there. Load returns a complete, matching set or nothing.
 */
#include "agent/ScheduleStore.h"

#include "fleet/ListDigest.h"
#include "platform/ReplaceFile.h"
#include "tools/ScheduleFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

constexpr char kScheduleFile[] = "schedule";

// A list's data file is far smaller: 222 programs of 1024 bytes and a header.
constexpr qint64 kMaxList = 1 << 20;

// Asks for one byte past the limit to tell a file that just fits from a longer one: with a limit
// of 100, reading 101 bytes means too long, and nothing is returned rather than a cut-off piece.
std::optional<QByteArray> ReadWhole(const QString& path, qint64 limit) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        return std::nullopt;
    return bytes;
}

bool WriteWhole(const QString& path, const QByteArray& bytes) {
    return ReplaceFile(path, [&](QIODevice& out) { return out.write(bytes) == bytes.size(); });
}

} // namespace

ScheduleStore::ScheduleStore(const QString& folder, const QString& name)
    : m_folder(QDir(folder).filePath(QString::fromLatin1(QUrl::toPercentEncoding(name)) +
                                     QStringLiteral(".schedule"))) {}

std::optional<HeldSchedule> ScheduleStore::Load() const {
    const QDir folder(m_folder);
    // The text of a schedule file, and a line of stamp and digests.
    const std::optional<QByteArray> bytes =
        ReadWhole(folder.filePath(kScheduleFile), schedule::kMaxFileBytes + (1 << 16));
    if (!bytes)
        return std::nullopt;
    std::optional<ScheduleMessage> message = ReadScheduleMessage(*bytes);
    if (!message)
        return std::nullopt;
    HeldSchedule held{*message, {}};
    for (const auto& [name, digest] : message->lists) {
        const std::optional<QByteArray> list =
            ReadWhole(folder.filePath(digest + QStringLiteral(".qsd")), kMaxList);
        // One missing or altered list drops the whole schedule, since it could come due with no
        // data to send.
        if (!list || ListDigest(*list) != digest)
            return std::nullopt;
        held.lists[digest] = *list;
    }
    return held;
}

bool ScheduleStore::Save(const HeldSchedule& held) const {
    if (!QDir().mkpath(m_folder))
        return false;
    QDir folder(m_folder);
    for (const auto& [digest, qsd] : held.lists)
        if (!WriteWhole(folder.filePath(digest + QStringLiteral(".qsd")), qsd))
            return false;
    if (!WriteWhole(folder.filePath(kScheduleFile), WriteScheduleMessage(held.message)))
        return false;
    // The lists of the schedule before, and what a write cut short left.
    for (const QString& file : folder.entryList(QDir::Files | QDir::Hidden))
        if (file != QLatin1String(kScheduleFile) &&
            !held.lists.count(QFileInfo(file).completeBaseName()))
            folder.remove(file);
    // With digest ab12 held, "ab12.qsd" stays, while "ab12.qsd.x1Y2z3" has the base name
    // "ab12.qsd" and goes. A file that could not be deleted does not fail the save.
    return true;
}

// A folder that was never made counts as removed.
bool ScheduleStore::Remove() const {
    return !QFileInfo::exists(m_folder) || QDir(m_folder).removeRecursively();
}
