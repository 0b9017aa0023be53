#pragma once

#include "tools/Schedule.h"

// A schedule file read and checked as a whole before anything uses it.
namespace schedule {

// More than a schedule of any site needs; a larger file is refused unread.
inline constexpr qint64 kMaxFileBytes = 1 << 20;

// Entries a schedule may hold: far more than a site's week needs, few enough that every pair
// is checked for an overlap at once.
inline constexpr std::size_t kMaxEntries = 1000;

struct FileCheck {
    Schedule schedule;
    std::vector<Mistake> mistakes; // in the order of the lines; empty: the schedule can be used
};

// Reads `path` (at most kMaxFileBytes, UTF-8) and finds every mistake: of the form, a list
// that is not a file (a list's name is relative to `library`, the schedule's folder when
// empty), two entries of one priority due at the same time, a file with neither entry nor
// default, more than kMaxEntries entries.
FileCheck ReadFile(const QString& path, const QString& library = {});

// The folder the lists of the schedule `path` are in: `library`, else the schedule's own.
QString ListFolder(const QString& path, const QString& library);

// The line of an entry of `schedule` that is due at the same time as `entry`, at its
// priority and before it in the file; 0 when there is none.
int OverlapBefore(const Schedule& schedule, const Entry& entry);

} // namespace schedule
