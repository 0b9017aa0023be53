/*
 * Keeps the sends in a deque, oldest first, and mirrors it to a JSON file that is rewritten whole
 * on each change. Add appends an entry with its screens, and OnStatus later fills in what each
 * screen answered, searching from the newest entry back. LastList uses the same backward search to
 * tell where a screen's present list came from.
 */
#include "web/SendRecord.h"

#include "platform/ReplaceFile.h"

#include <QFile>
#include <QJsonDocument>

#include <algorithm>

namespace {

QJsonObject EntryJson(const SendRecord::Entry& e) {
    return {{"time", e.time},       {"user", e.user},
            {"command", e.command}, {"what", e.what},
            {"digest", e.digest},   {"screens", QJsonArray::fromStringList(e.screens)},
            {"results", e.results}};
}

} // namespace

bool SendRecord::Load() {
    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isArray())
        return false;
    // Cleared only once the file has parsed as an array, so a damaged one leaves the entries in
    // memory alone. Fields missing from an entry load as empty.
    m_entries.clear();
    for (const QJsonValue v : document.array()) {
        const QJsonObject o = v.toObject();
        QStringList screens;
        for (const QJsonValue s : o.value("screens").toArray())
            screens << s.toString();
        m_entries.push_back({o.value("time").toString(), o.value("user").toString(),
                             o.value("command").toString(), o.value("what").toString(),
                             o.value("digest").toString(), screens, o.value("results").toObject()});
    }
    return true;
}

bool SendRecord::Add(Entry entry) {
    m_entries.push_back(std::move(entry));
    // The oldest go first: with 1000 kept, adding one more drops the entry at the front.
    while (m_entries.size() > kKept)
        m_entries.pop_front();
    return Save();
}

bool SendRecord::OnStatus(const QString& name, const ScreenStatus& status, bool retained) {
    // The newest entry for the screen, while it waits for its report and the status answers
    // it: a list by its digest or a fresh failure of a list, a message by a fresh report of
    // its command.
    const auto it = std::find_if(m_entries.rbegin(), m_entries.rend(),
                                 [&](const Entry& e) { return e.screens.contains(name); });
    // Only the newest entry naming the screen is looked at, and its first result stands. After
    // list A and then a message to the same screen, a late report of A changes nothing.
    if (it == m_entries.rend() || it->results.contains(name))
        return false;
    QString result;
    if (it->command == QLatin1String("list")) {
        // A matching digest proves the screen holds the list, so even a retained status counts. A
        // failure must be fresh, since a retained one may date from an earlier send.
        if (status.digest == it->digest)
            result = QString::fromLatin1(ScreenStatus::kDone);
        else if (!retained && status.command == it->command &&
                 status.result != QLatin1String(ScreenStatus::kDone))
            result = status.result;
    } else if (!retained && status.command == it->command) {
        result = status.result;
    }
    if (result.isEmpty())
        return false;
    it->results[name] = result;
    Save();
    return true;
}

const SendRecord::Entry* SendRecord::LastList(const QString& screen, const QString& digest) const {
    // A screen that reports no digest must not match a list entry recorded without one.
    if (digest.isEmpty())
        return nullptr;
    const auto it = std::find_if(m_entries.rbegin(), m_entries.rend(), [&](const Entry& e) {
        return e.command == QLatin1String("list") && e.digest == digest &&
               e.screens.contains(screen);
    });
    // Points into m_entries: not to be kept across Add, which may drop that entry, or Load.
    return it == m_entries.rend() ? nullptr : &*it;
}

QJsonArray SendRecord::ToJson() const {
    QJsonArray all;
    for (const Entry& e : m_entries)
        all.append(EntryJson(e));
    return all;
}

bool SendRecord::Save() const {
    const QByteArray bytes = QJsonDocument(ToJson()).toJson(QJsonDocument::Indented);
    // A short write returns false, which tells ReplaceFile that the new content is incomplete.
    return ReplaceFile(m_path, [&](QIODevice& out) { return out.write(bytes) == bytes.size(); });
}
