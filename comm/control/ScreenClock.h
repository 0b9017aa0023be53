#pragma once

#include <QDateTime>

#include <cstdint>
#include <optional>

// A screen's clock as SetClock sets it: the local date and time, with no time zone (a screen
// shows what it is told), and the day of the week, 1 Monday to 7 Sunday.
struct ScreenClock {
    // The years a screen's calendar knows.
    static constexpr int kFirstYear = 2000;
    static constexpr int kLastYear = 2099;

    std::uint16_t year = kFirstYear;
    std::uint8_t month = 1;
    std::uint8_t day = 1;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::uint8_t dayOfWeek = 6; // 2000-01-01 was a Saturday

    bool operator==(const ScreenClock&) const = default;
};

// The clock showing `local` (its date and time as they read, whatever its zone); nothing for
// a date outside the years a screen knows.
std::optional<ScreenClock> ClockOf(const QDateTime& local);
// True for a date and time that exist (no 2026-02-30, no 24:00:00) in the years a screen
// knows, with the day of the week of that date.
bool IsPossible(const ScreenClock& clock);
// "2026-02-30 24:00:00": the clock as it reads, possible or not.
QString ClockText(const ScreenClock& clock);
// The clock's date and time, read as UTC so that no zone's changes move it; invalid when the
// clock is not possible.
QDateTime DateTimeOf(const ScreenClock& clock);
