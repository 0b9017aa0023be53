#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Which list a screen shows when: one entry a text line,
//   mon-fri 08:00-18:00 营业.qsd [from 2027-01-20] [to 2027-02-05] [priority 2]
// a line "default = 平时.qsd" for the rest of the time, "#" to the end of a line a comment.
// Times are the wall clock of the screen's place; a window whose end is not after its start
// crosses midnight and belongs to the day it starts on, as do its dates.
namespace schedule {

inline constexpr int kMinutesADay = 24 * 60;
inline constexpr int kFirstPriority = 1;
inline constexpr int kLastPriority = 99;

struct Entry {
    int line = 0;          // its text line in the file, from 1
    std::uint8_t days = 0; // bit 0 Monday ... bit 6 Sunday
    int start = 0;         // minutes after midnight, 0-1439
    int end = 0;           // 1-1440; not after start: the window crosses midnight
    std::optional<QDate> from, to;
    int priority = kFirstPriority;
    QString list;

    bool CrossesMidnight() const { return end <= start; }
    // True when a window of this entry starts on `date`.
    bool StartsOn(const QDate& date) const;
};

struct Schedule {
    std::vector<Entry> entries;
    QString defaultList; // empty: nothing is due outside the entries
    int defaultLine = 0;
};

// A mistake and the text line it is on (0: the file as a whole).
struct Mistake {
    int line = 0;
    QString what;
};

// The entries and default of `text`, and every mistake of its form, line by line. A line
// with a mistake adds nothing.
Schedule Parse(const QString& text, std::vector<Mistake>& mistakes);

} // namespace schedule
