/*
 * Reads the text of a schedule into entries and a default list, and collects mistakes instead of
 * stopping at the first. Parse strips the comment from a line, tries it as the default, and
 * otherwise hands its words to ReadEntry, which leans on small readers for days, times and dates.
 * Those readers answer with an empty optional for bad input, and ReadEntry turns that into a
 * message; Parse adds the line number. A line gives at most one mistake, as ReadEntry returns at
 * the first.
 */
#include "tools/Schedule.h"

#include "res/Strings.h"

#include <QRegularExpression>
#include <QStringList>

namespace schedule {
namespace {

// The order sets the bits of Entry::days: index 0 is Monday, as StartsOn expects.
const char* const kDayNames[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};

std::optional<int> DayIndex(const QString& name) {
    for (int d = 0; d < 7; ++d)
        if (name.compare(QLatin1String(kDayNames[d]), Qt::CaseInsensitive) == 0)
            return d;
    return std::nullopt;
}

// "mon-fri", "sat,sun", "fri-mon" (round the week's end), "daily".
std::optional<std::uint8_t> Days(const QString& text) {
    if (text.compare(QLatin1String("daily"), Qt::CaseInsensitive) == 0)
        return std::uint8_t{0x7F};
    std::uint8_t days = 0;
    for (const QString& item : text.split(QLatin1Char(','))) {
        const QStringList ends = item.split(QLatin1Char('-'));
        const std::optional<int> first = DayIndex(ends.value(0));
        // A single day is a range that ends where it starts. An empty item, as in "mon,,tue", has
        // no day index and spoils the whole field.
        const std::optional<int> last = ends.size() == 2 ? DayIndex(ends[1]) : first;
        if (ends.size() > 2 || !first || !last)
            return std::nullopt;
        // The end is tested after the bit is set, so the last day is included and a range may
        // wrap: "fri-mon" runs through 4, 5, 6, 0 and gives 0x71. With a test of d <= last it
        // would be empty.
        for (int d = *first;; d = (d + 1) % 7) {
            days |= static_cast<std::uint8_t>(1 << d);
            if (d == *last)
                break;
        }
    }
    return days;
}

// "HH:MM" as minutes after midnight; "24:00" only where `endOfDay` lets it.
std::optional<int> Minutes(const QString& text, bool endOfDay) {
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    // Must come before the range check, which refuses hour 24. "24:00" gives 1440, so
    // "18:00-24:00" ends after its start and does not cross midnight.
    if (endOfDay && hour == 24 && minute == 0)
        return kMinutesADay;
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return hour * 60 + minute;
}

std::optional<QDate> Date(const QString& text) {
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

QString Say(const char* format, const QString& value) {
    // `format` must hold exactly one %s, which asprintf reads as UTF-8; the temporary bytes live
    // until the call is done.
    return QString::asprintf(format, value.toUtf8().constData());
}

// The entry of one text line's words, or the mistake.
std::optional<Entry> ReadEntry(const QStringList& words, QString& why) {
    Entry entry;
    if (words.size() < 3) {
        why = QString::fromUtf8(str::kScheduleTooShort);
        return std::nullopt;
    }
    const std::optional<std::uint8_t> days = Days(words[0]);
    if (!days) {
        why = Say(str::kScheduleBadDays, words[0]);
        return std::nullopt;
    }
    entry.days = *days;
    const QStringList window = words[1].split(QLatin1Char('-'));
    const std::optional<int> start = Minutes(window.value(0), false);
    const std::optional<int> end = window.size() == 2 ? Minutes(window[1], true) : std::nullopt;
    if (window.size() != 2 || !start || !end) {
        why = Say(str::kScheduleBadWindow, words[1]);
        return std::nullopt;
    }
    // Entry::CrossesMidnight takes end <= start as running into the next day, so equal times would
    // mean 24 hours. A whole day is written "00:00-24:00", which gives 0 and 1440.
    if (*start == *end) {
        why = Say(str::kScheduleEmptyWindow, words[1]);
        return std::nullopt;
    }
    entry.start = *start;
    entry.end = *end;
    entry.list = words[2];
    // The rest are pairs of a word and its value, in any order; a word given twice keeps the later
    // value. Unlike the day names, these words must be in lower case.
    for (int k = 3; k < words.size(); k += 2) {
        const QString& word = words[k];
        if (k + 1 >= words.size()) {
            why = Say(str::kScheduleNoValue, word);
            return std::nullopt;
        }
        const QString& value = words[k + 1];
        if (word == QLatin1String("from") || word == QLatin1String("to")) {
            const std::optional<QDate> date = Date(value);
            if (!date) {
                why = Say(str::kScheduleBadDate, value);
                return std::nullopt;
            }
            (word == QLatin1String("from") ? entry.from : entry.to) = date;
        } else if (word == QLatin1String("priority")) {
            bool ok = false;
            entry.priority = value.toInt(&ok);
            if (!ok || entry.priority < kFirstPriority || entry.priority > kLastPriority) {
                why = Say(str::kScheduleBadPriority, value);
                return std::nullopt;
            }
        } else {
            why = Say(str::kScheduleUnknownWord, word);
            return std::nullopt;
        }
    }
    // Checked after the loop because "to" may stand before "from". Equal dates are allowed and
    // mean one day.
    if (entry.from && entry.to && *entry.to < *entry.from) {
        why = QString::fromUtf8(str::kScheduleDatesReversed);
        return std::nullopt;
    }
    return entry;
}

} // namespace

bool Entry::StartsOn(const QDate& date) const {
    // Both dates are included, and a missing one leaves that side open. Only the day a window
    // starts on counts, so one that starts on the last date still runs past midnight.
    if ((from && date < *from) || (to && date > *to))
        return false;
    // Qt counts Monday as 1 and Sunday as 7, the bits from 0 to 6.
    return (days >> (date.dayOfWeek() - 1)) & 1;
}

Schedule Parse(const QString& text, std::vector<Mistake>& mistakes) {
    Schedule schedule;
    const QStringList lines = text.split(QLatin1Char('\n'));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (int k = 0; k < lines.size(); ++k) {
        const int number = k + 1;
        QString line = lines[k];
        if (const qsizetype hash = line.indexOf(QLatin1Char('#')); hash >= 0)
            line.truncate(hash);
        // Also takes off the carriage return of a Windows line end, and leaves no blanks at the
        // ends that would give the split below an empty word.
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        static const QRegularExpression byDefault(QStringLiteral("^default\\s*=\\s*(.*)$"));
        if (const QRegularExpressionMatch m = byDefault.match(line); m.hasMatch()) {
            const QString list = m.captured(1).trimmed();
            // The list may not hold blanks, the same limit an entry's list has from being one
            // word. When a second default turns up the first one stays, and the mistake names its
            // line.
            if (list.isEmpty() || list.contains(blanks))
                mistakes.push_back({number, Say(str::kScheduleBadDefault, list)});
            else if (!schedule.defaultList.isEmpty())
                mistakes.push_back(
                    {number, QString::asprintf(str::kScheduleTwoDefaults, schedule.defaultLine)});
            else
                schedule.defaultList = list, schedule.defaultLine = number;
            continue;
        }
        QString why;
        if (std::optional<Entry> entry = ReadEntry(line.split(blanks), why)) {
            // ReadEntry does not know its place in the file. The numbers rise from entry to entry,
            // which OverlapBefore relies on to stop early.
            entry->line = number;
            schedule.entries.push_back(std::move(*entry));
        } else {
            mistakes.push_back({number, why});
        }
    }
    return schedule;
}

} // namespace schedule
