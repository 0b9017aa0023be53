/*
 * Loads a schedule file and adds to the mistakes of its form those that need the disk or a look at
 * several entries. ReadFile gives up early on a file it cannot open, that is too large or not
 * UTF-8, and otherwise goes on to gather what it finds. The lists are looked up in the folder
 * ListFolder names. OverlapBefore compares an entry with those before it by laying out the windows
 * of both on one line of minutes.
 */
#include "tools/ScheduleFile.h"

#include "res/Strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace schedule {
namespace {

// Windows of `entry` that start on the days from `first` to `last`, as minutes from
// `first`'s midnight.
std::vector<std::pair<qint64, qint64>> Windows(const Entry& entry, const QDate& first,
                                               const QDate& last) {
    std::vector<std::pair<qint64, qint64>> windows;
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        if (!entry.StartsOn(day))
            continue;
        const qint64 midnight = first.daysTo(day) * kMinutesADay;
        // A window past midnight ends beyond its own day, so start < end holds for each pair:
        // 22:00-02:00 two days after `first` is 4200 to 4440.
        const qint64 end = entry.CrossesMidnight() ? entry.end + kMinutesADay : entry.end;
        windows.emplace_back(midnight + entry.start, midnight + end);
    }
    return windows;
}

} // namespace

int OverlapBefore(const Schedule& schedule, const Entry& entry) {
    for (const Entry& other : schedule.entries) {
        // Entries stand in the order of their lines, so from here on none is earlier. Looking back
        // only reports a pair once, at its later line.
        if (other.line >= entry.line)
            break;
        // Between different priorities the higher one wins, so being due together is no mistake.
        if (other.priority != entry.priority)
            continue;
        // The days both may start a window on, a day before and after for the windows that
        // cross midnight; nine days of them hold every pair of days of the week.
        const std::optional<QDate> from = std::max(entry.from, other.from); // none is earliest
        // An empty optional compares as less than any date. That suits the max above, but here it
        // would let a missing end win over a given one, so the end that is given is put back.
        std::optional<QDate> to = std::min(entry.to, other.to);
        if (!entry.to || !other.to)
            to = entry.to ? entry.to : other.to;
        if (from && to && *to < *from)
            continue;
        // With no dates on either entry only the weekday matters, and any fixed day serves as the
        // start.
        const QDate first = (from ? *from : to ? to->addDays(-9) : QDate(2027, 1, 4)).addDays(-1);
        const QDate last = std::min(to ? *to : first.addDays(10), first.addDays(10));
        // The ends are not part of the windows, so neighbours may touch: 08:00-12:00 and
        // 12:00-18:00 on one day are 480-720 and 720-1080 from its midnight, and 720 < 720 fails.
        for (const auto& [aStart, aEnd] : Windows(entry, first, last))
            for (const auto& [bStart, bEnd] : Windows(other, first, last))
                if (aStart < bEnd && bStart < aEnd)
                    return other.line;
    }
    return 0;
}

QString ListFolder(const QString& path, const QString& library) {
    return library.isEmpty() ? QFileInfo(path).absolutePath() : library;
}

FileCheck ReadFile(const QString& path, const QString& library) {
    FileCheck check;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        check.mistakes.push_back(
            {0, QString::asprintf(str::kScheduleUnreadable, qUtf8Printable(file.errorString()))});
        return check;
    }
    // The one byte more tells a file that is too large from one of exactly the limit, without
    // reading the rest.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        check.mistakes.push_back(
            {0, QString::asprintf(str::kScheduleTooLarge, int(kMaxFileBytes >> 20))});
        return check;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (utf8.hasError()) {
        check.mistakes.push_back({0, QString::fromUtf8(str::kScheduleNotUtf8)});
        return check;
    }
    check.schedule = Parse(text, check.mistakes);
    const Schedule& s = check.schedule;
    // Said only when nothing else is wrong: a file whose lines were all refused also has no
    // entries, but is not empty.
    if (s.entries.empty() && s.defaultList.isEmpty() && check.mistakes.empty())
        check.mistakes.push_back({0, QString::fromUtf8(str::kScheduleEmpty)});

    if (s.entries.size() > kMaxEntries) {
        // Index kMaxEntries is the first entry too many. The return keeps the comparison of pairs
        // below, which grows with the square of the count, within bounds.
        check.mistakes.push_back({s.entries[kMaxEntries].line,
                                  QString::asprintf(str::kScheduleTooMany, int(kMaxEntries))});
        return check;
    }
    const QDir folder(ListFolder(path, library));
    const auto unknown = [&](const QString& list) {
        // A folder of that name counts as unknown, just as a missing file does. An absolute name
        // is taken as it is, without `folder`.
        return !QFileInfo(folder.filePath(list)).isFile();
    };
    if (!s.defaultList.isEmpty() && unknown(s.defaultList))
        check.mistakes.push_back({s.defaultLine, QString::asprintf(str::kScheduleUnknownList,
                                                                   qUtf8Printable(s.defaultList),
                                                                   qUtf8Printable(folder.path()))});
    for (const Entry& entry : s.entries) {
        if (unknown(entry.list))
            check.mistakes.push_back(
                {entry.line,
                 QString::asprintf(str::kScheduleUnknownList, qUtf8Printable(entry.list),
                                   qUtf8Printable(folder.path()))});
        if (const int other = OverlapBefore(s, entry))
            check.mistakes.push_back(
                {entry.line, QString::asprintf(str::kScheduleOverlap, other, entry.priority)});
    }
    std::stable_sort(check.mistakes.begin(), check.mistakes.end(),
                     [](const Mistake& a, const Mistake& b) { return a.line < b.line; });
    return check;
}

} // namespace schedule
