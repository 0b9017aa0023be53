#pragma once

#include "tools/Schedule.h"

#include <QDateTime>
#include <QTimeZone>

// What a schedule has a screen show at a moment, in the wall clock of a time zone.
namespace schedule {

struct Due {
    QString list; // empty: nothing is due (no entry, no default)
    int line = 0; // the entry's text line; 0 for the default

    bool operator==(const Due&) const = default;
};

// What is due at the wall time `date` `minute` (minutes after midnight): the entry of the
// highest priority whose window holds it (the first in the file among equals), else the
// default.
Due DueAtWallTime(const Schedule& schedule, const QDate& date, int minute);

// The first moment `zone`'s wall clock reads `date` `time`; a wall time in an hour the clock
// skips is taken as that long after the change (02:30 of a spring night is 03:30).
QDateTime AtWallTime(const QDate& date, const QTime& time, const QTimeZone& zone);

struct Outlook {
    Due now;
    QDateTime nextAt; // when what is due next changes; invalid: it never does
    Due next;
};

// What is due at `at` in `zone`, and the next moment that changes. Windows follow the wall
// clock across daylight-saving changes: a window starting in the hour the clock skips starts
// when the clock skips it, and the hour the clock repeats is run through twice.
Outlook Look(const Schedule& schedule, const QDateTime& at, const QTimeZone& zone);

} // namespace schedule
