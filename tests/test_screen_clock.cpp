// The screen's calendar (engine::ClockAfter): the clock a screen keeps from its ticks after
// SetClock, held to Qt's calendar.
#include "comm/control/ScreenClock.h"
#include "engine/Clock.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Works the day of the week out from the date, so the cases need not state it. The casts are
// needed because braces refuse a narrowing from int.
ScreenClock At(int year, int month, int day, int hour, int minute, int second) {
    return ScreenClock{static_cast<std::uint16_t>(year),
                       static_cast<std::uint8_t>(month),
                       static_cast<std::uint8_t>(day),
                       static_cast<std::uint8_t>(hour),
                       static_cast<std::uint8_t>(minute),
                       static_cast<std::uint8_t>(second),
                       static_cast<std::uint8_t>(engine::DayOfWeek(year, month, day))};
}

constexpr std::int64_t kSecond = 1000;
// Elapsed times are in milliseconds, held in 64 bits: the longest spans here do not fit in 32.
constexpr std::int64_t kDay = 86400 * kSecond;

} // namespace

TEST(ScreenClock, RunsOnAcrossDaysMonthsAndLeapYears) {
    // Two cases by their numbers: 60 days from 31 December 2099 reach 1 March 2100, and would
    // reach 29 February if 2100 counted as a leap year. 2^32 ms are 49 days, 17:02:47.296, so 1
    // January becomes 19 February and the fraction is dropped.
    struct Case {
        const char* what;
        ScreenClock from;
        std::int64_t elapsed;
        const char* reads;
    } cases[] = {
        {"within a second", At(2027, 1, 20, 8, 0, 0), 999, "2027-01-20 08:00:00"},
        {"to midnight", At(2027, 1, 20, 23, 59, 59), kSecond, "2027-01-21 00:00:00"},
        {"a leap year's February", At(2028, 2, 28, 23, 59, 58), 2 * kSecond, "2028-02-29 00:00:00"},
        {"after its 29th", At(2028, 2, 29, 12, 0, 0), kDay, "2028-03-01 12:00:00"},
        {"a common year's February", At(2027, 2, 28, 23, 59, 59), kSecond, "2027-03-01 00:00:00"},
        {"2000, a leap year of 400", At(2000, 2, 28, 0, 0, 0), kDay, "2000-02-29 00:00:00"},
        {"2100, no leap year", At(2099, 12, 31, 0, 0, 0), 60 * kDay, "2100-03-01 00:00:00"},
        {"a 30-day month", At(2026, 4, 30, 23, 0, 0), 3600 * kSecond, "2026-05-01 00:00:00"},
        {"the year's end", At(2026, 12, 31, 23, 59, 59), kSecond, "2027-01-01 00:00:00"},
        {"a year and more", At(2026, 3, 1, 6, 30, 0), 366 * kDay + 61 * kSecond,
         "2027-03-02 06:31:01"},
        {"past 49 days of a 32-bit tick", At(2026, 1, 1, 0, 0, 0), std::int64_t{1} << 32,
         "2026-02-19 17:02:47"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScreenClock reached = engine::ClockAfter(c.from, c.elapsed);
        EXPECT_EQ(ClockText(reached).toStdString(), c.reads);
        // The day of the week has to move on with the date; the text compared above does not show
        // it.
        EXPECT_EQ(reached.dayOfWeek, engine::DayOfWeek(reached.year, reached.month, reached.day));
    }
}

TEST(ScreenClock, AgreesWithQtsCalendarOverTheYearsAScreenKnows) {
    // A fixed seed gives the same draws on each run, so a failure can be repeated.
    std::mt19937_64 random(29);
    // Starts lie up to 35,040 days after 1 January 2000 and run on for up to 1,095 more. That
    // makes 36,135 at most, short of the 36,525 days to the year 2100.
    std::uniform_int_distribution<std::int64_t> second(0, 96LL * 365 * 86400);
    std::uniform_int_distribution<std::int64_t> elapsed(0, 3LL * 365 * kDay);
    // UTC has no daylight-saving jumps, so Qt's sums are plain calendar arithmetic.
    const QDateTime first(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < 20000; ++i) {
        const QDateTime from = first.addSecs(second(random));
        const std::int64_t ms = elapsed(random);
        const std::optional<ScreenClock> set = ClockOf(from);
        // Checked before the value is used below, since ClockOf may return none.
        ASSERT_TRUE(set.has_value());
        // The screen's clock reads whole seconds.
        QDateTime expected = from.addMSecs(ms);
        expected = expected.addMSecs(-expected.time().msec());
        EXPECT_EQ(DateTimeOf(engine::ClockAfter(*set, ms)), expected)
            << from.toString(Qt::ISODate).toStdString() << " + " << ms << " ms";
    }
}
