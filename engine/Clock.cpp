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

} // namespace

int DayOfWeek(int year, int month, int day) {
    // Sakamoto's method: 0 is Sunday.
    constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3)
        --year;
    const int sunday0 = (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
    return sunday0 == 0 ? 7 : sunday0;
}

bool IsPossible(const ClockSetting& c) {
    if (c.year < ClockSetting::kFirstYear || c.year > ClockSetting::kLastYear)
        return false;
    if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > DaysIn(c.year, c.month))
        return false;
    if (c.hour > 23 || c.minute > 59 || c.second > 59)
        return false;
    return DayOfWeek(c.year, c.month, c.day) == c.dayOfWeek;
}

bool ReadClock(const std::uint8_t* p, std::size_t size, ClockSetting& clock) {
    if (size != kClockPayload)
        return false;
    clock = ClockSetting{
        static_cast<std::uint16_t>(p[0] | (p[1] << 8)), p[2], p[3], p[4], p[5], p[6], p[7]};
    return true;
}

} // namespace engine
