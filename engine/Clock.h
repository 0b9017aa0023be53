#pragma once

#include <cstddef>
#include <cstdint>

// The screen's clock as SetClock sets it: the local date and time as they read (no zone) and
// the day of the week, 1 Monday to 7 Sunday. The rule of what may be set lives here once, for
// the host's checks and the screen alike.
namespace engine {

inline constexpr std::size_t kClockPayload = 8;

struct ClockSetting {
    static constexpr int kFirstYear = 2000; // the years a screen's calendar knows
    static constexpr int kLastYear = 2099;

    std::uint16_t year = kFirstYear;
    std::uint8_t month = 1;
    std::uint8_t day = 1;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::uint8_t dayOfWeek = 6; // 2000-01-01 was a Saturday

    bool operator==(const ClockSetting& o) const {
        return year == o.year && month == o.month && day == o.day && hour == o.hour &&
               minute == o.minute && second == o.second && dayOfWeek == o.dayOfWeek;
    }
};

// The day of the week of a date of the Gregorian calendar, 1 Monday to 7 Sunday.
int DayOfWeek(int year, int month, int day);
// True for a date and time that exist (no 2026-02-30, no 24:00:00) in the years a screen
// knows, with the day of the week of that date.
bool IsPossible(const ClockSetting& clock);
// The payload's clock: year (little-endian), month, day, hour, minute, second, day of the
// week; false when the payload is not of that size.
bool ReadClock(const std::uint8_t* payload, std::size_t size, ClockSetting& clock);
// The clock `elapsedMs` milliseconds after `from` (a possible clock): the seconds carried into
// the minutes, hours, days, months and years of the Gregorian calendar, leap years included,
// with the day of the week of the date reached. What a screen keeps from its ticks.
ClockSetting ClockAfter(const ClockSetting& from, std::int64_t elapsedMs);

} // namespace engine
