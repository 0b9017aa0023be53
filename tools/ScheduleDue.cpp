/*
 * Finds what a schedule has due at a moment, and when that next changes. The rules work on wall
 * time alone: DueAt turns a moment into a date and minute, and DueAtWallTime picks the entry.
 * Going the other way, MomentsOf turns a wall time into the moments that read so in the zone. Look
 * joins the two: it gathers moments at which a change is possible and asks DueAt about them in
 * order.
 */
#include "tools/ScheduleDue.h"

#include <algorithm>
#include <set>

namespace schedule {
namespace {

bool Holds(const Entry& entry, const QDate& date, int minute) {
    if (!entry.CrossesMidnight())
        return entry.StartsOn(date) && minute >= entry.start && minute < entry.end;
    // The window is in two parts, the second owned by the day before. With fri 22:00-02:00,
    // Saturday 01:30 is minute 90 < 120 and Friday is a start day, so it holds; at 02:00 it no
    // longer does.
    return (entry.StartsOn(date) && minute >= entry.start) ||
           (entry.StartsOn(date.addDays(-1)) && minute < entry.end);
}

Due DueAt(const Schedule& schedule, const QDateTime& at, const QTimeZone& zone) {
    const QDateTime wall = at.toTimeZone(zone);
    const QTime time = wall.time();
    return DueAtWallTime(schedule, wall.date(), time.hour() * 60 + time.minute());
}

// The moments `wall` (a wall time as if UTC) is in `zone`: none in an hour the clock skips,
// two in an hour it repeats.
std::vector<QDateTime> MomentsOf(const QDateTime& wall, const QTimeZone& zone) {
    std::vector<QDateTime> moments;
    for (const int hours : {-12, 12}) {
        // The offsets half a day to either side stand for those before and after a clock change.
        // Each gives a guess, kept only if it reads back as `wall`. If the offset falls from +2 to
        // +1, 02:30 gives 00:30 and 01:30 UTC, and both stay; on a day without a change the
        // guesses are equal and one is dropped.
        const int offset = zone.offsetFromUtc(wall.addSecs(hours * 3600));
        const QDateTime moment = wall.addSecs(-offset).toTimeZone(zone);
        if (moment.date() == wall.date() && moment.time() == wall.time() &&
            std::find(moments.begin(), moments.end(), moment) == moments.end())
            moments.push_back(moment);
    }
    return moments;
}

} // namespace

Due DueAtWallTime(const Schedule& schedule, const QDate& date, int minute) {
    const Entry* best = nullptr;
    // The strict comparison keeps the earlier entry among equal priorities.
    for (const Entry& entry : schedule.entries)
        if (Holds(entry, date, minute) && (!best || entry.priority > best->priority))
            best = &entry;
    if (best)
        return {best->list, best->line};
    return {schedule.defaultList, 0};
}

QDateTime AtWallTime(const QDate& date, const QTime& time, const QTimeZone& zone) {
    const QDateTime wall(date, time, Qt::UTC);
    std::vector<QDateTime> moments = MomentsOf(wall, zone);
    if (!moments.empty())
        return *std::min_element(moments.begin(), moments.end());
    // The offset from before the change carries the time past the gap: going from +1 to +2, 02:30
    // becomes 01:30 UTC, which reads 03:30.
    return wall.addSecs(-zone.offsetFromUtc(wall.addSecs(-12 * 3600))).toTimeZone(zone);
}

Outlook Look(const Schedule& schedule, const QDateTime& at, const QTimeZone& zone) {
    Outlook outlook;
    outlook.now = DueAt(schedule, at, zone);

    // What is due changes only where a window starts or ends, at midnight (a date range's
    // first or last day), or where the clock itself jumps. Each is looked at in the days
    // from now, and about each date range's ends.
    const QDate today = at.toTimeZone(zone).date();
    std::set<QDate> days;
    // Days long past are left out, while yesterday stays. The days ahead take in a full week, so
    // every weekday comes up.
    const auto around = [&](const QDate& date) {
        for (int d = -1; d <= 8; ++d)
            if (date.addDays(d) >= today.addDays(-1))
                days.insert(date.addDays(d));
    };
    around(today);
    for (const Entry& entry : schedule.entries) {
        if (entry.from && *entry.from > today)
            around(*entry.from);
        // `to` is the last day a window may start, so the day after is where its absence first
        // shows.
        if (entry.to && *entry.to >= today)
            around(entry.to->addDays(1));
    }
    std::set<int> minutes = {0};
    // An end of 1440 becomes 0, midnight, as QTime has no 24:00; the day after is among the days
    // looked at.
    for (const Entry& entry : schedule.entries)
        minutes.insert({entry.start, entry.end % kMinutesADay});

    std::vector<QDateTime> moments;
    for (const QDate& day : days)
        for (const int minute : minutes)
            for (const QDateTime& m :
                 MomentsOf(QDateTime(day, QTime(minute / 60, minute % 60), Qt::UTC), zone))
                if (m > at)
                    moments.push_back(m);
    if (!days.empty()) {
        const QDateTime end(days.rbegin()->addDays(2), QTime(0, 0), Qt::UTC);
        for (const QTimeZone::OffsetData& t : zone.transitions(at, end))
            if (t.atUtc > at)
                moments.push_back(t.atUtc.toTimeZone(zone));
    }
    std::sort(moments.begin(), moments.end());
    for (const QDateTime& moment : moments) {
        const Due due = DueAt(schedule, moment, zone);
        // The line counts as well as the list, so passing from one entry to another with the same
        // list is a change too.
        if (due != outlook.now) {
            outlook.nextAt = moment;
            outlook.next = due;
            break;
        }
    }
    return outlook;
}

} // namespace schedule
