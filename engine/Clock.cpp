/*
 * Does calendar arithmetic on plain numbers, without the system's time functions. ClockAfter turns
 * a date into a day count with DaysOf, adds the elapsed seconds and turns the sum back with
 * DateOf. ReadClock only unpacks bytes, so its result needs IsPossible before it is used as a
 * clock.
 */
#include "engine/Clock.h"

namespace engine {
namespace {

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysIn(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

constexpr std::int64_t kSecondsADay = 86400;

// Rounds down where C++ division rounds towards zero: -1 / 86400 gives day -1, not day 0. Times
// before 1970 and negative elapsed times depend on it.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// Days since 1970-01-01 of a date, and back (the proleptic Gregorian calendar in eras of 400
// years, which repeat exactly).
std::int64_t DaysOf(int year, int month, int day) {
    // Years run from March here, so January and February belong to the year before and a leap day
    // comes last, where it shifts no other month.
    const std::int64_t y = year - (month <= 2);
    const std::int64_t era = FloorDiv(y, 400);
    const std::int64_t yearOfEra = y - era * 400;
    // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: April gives
    // 155 / 5 = 31.
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era has 146097 days; 719468 is the distance from 0000-03-01 to 1970-01-01.
    return era * 146097 + dayOfEra - 719468;
}

void DateOf(std::int64_t days, int& year, int& month, int& day) {
    days += 719468;
    const std::int64_t era = FloorDiv(days, 146097);
    const std::int64_t dayOfEra = days - era * 146097;
    // The leap days are taken out before dividing by 365, so the last day of a leap year does not
    // spill into the next year.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shifted = (5 * dayOfYear + 2) / 153; // months from March
    day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
}

} // namespace

ClockSetting ClockAfter(const ClockSetting& from, std::int64_t elapsedMs) {
    // Part seconds are dropped: 1999 ms adds 1 second. Repeated short steps would lose time, so
    // count from one fixed start.
    const std::int64_t seconds = DaysOf(from.year, from.month, from.day) * kSecondsADay +
                                 from.hour * 3600 + from.minute * 60 + from.second +
                                 FloorDiv(elapsedMs, 1000);
    const std::int64_t days = FloorDiv(seconds, kSecondsADay);
    const std::int64_t inDay = seconds - days * kSecondsADay;
    int year = 0, month = 0, day = 0;
    DateOf(days, year, month, day);
    // 1970-01-01 was a Thursday: 0 Monday to 6 Sunday, counted from a Monday.
    const std::int64_t fromMonday = days + 3 - FloorDiv(days + 3, 7) * 7;
    // Day 0 has fromMonday 3 and is stored as 4, Thursday.
    return ClockSetting{static_cast<std::uint16_t>(year),
                        static_cast<std::uint8_t>(month),
                        static_cast<std::uint8_t>(day),
                        static_cast<std::uint8_t>(inDay / 3600),
                        static_cast<std::uint8_t>(inDay / 60 % 60),
                        static_cast<std::uint8_t>(inDay % 60),
                        static_cast<std::uint8_t>(fromMonday + 1)};
}

int DayOfWeek(int year, int month, int day) {
    // Sakamoto's method: 0 is Sunday.
    constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February use the year before, so a leap day counts from March on. 2000-01-01
    // sums to 2484, which leaves 6, Saturday.
    if (month < 3)
        --year;
    const int sunday0 = (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
    return sunday0 == 0 ? 7 : sunday0;
}

bool IsPossible(const ClockSetting& c) {
    if (c.year < ClockSetting::kFirstYear || c.year > ClockSetting::kLastYear)
        return false;
    // The month is tested first because DaysIn uses it as an index.
    if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > DaysIn(c.year, c.month))
        return false;
    if (c.hour > 23 || c.minute > 59 || c.second > 59)
        return false;
    return DayOfWeek(c.year, c.month, c.day) == c.dayOfWeek;
}

bool ReadClock(const std::uint8_t* p, std::size_t size, ClockSetting& clock) {
    // Tested before any byte is read; on false `clock` is unchanged.
    if (size != kClockPayload)
        return false;
    clock = ClockSetting{
        static_cast<std::uint16_t>(p[0] | (p[1] << 8)), p[2], p[3], p[4], p[5], p[6], p[7]};
    return true;
}

} // namespace engine
