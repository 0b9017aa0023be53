/*
 * Converts between Qt's dates and times and the screen's clock fields, taking the fields as they
 * read, so no time zone shifts them in either direction.
 */
#include "comm/control/ScreenClock.h"

std::optional<ScreenClock> ClockOf(const QDateTime& local) {
    const QDate date = local.date();
    const QTime time = local.time();
    if (!date.isValid() || date.year() < ScreenClock::kFirstYear ||
        date.year() > ScreenClock::kLastYear)
        return std::nullopt;
    return ScreenClock{
        static_cast<std::uint16_t>(date.year()),    static_cast<std::uint8_t>(date.month()),
        static_cast<std::uint8_t>(date.day()),      static_cast<std::uint8_t>(time.hour()),
        static_cast<std::uint8_t>(time.minute()),   static_cast<std::uint8_t>(time.second()),
        static_cast<std::uint8_t>(date.dayOfWeek())};
}

QString ClockText(const ScreenClock& c) {
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", int{c.year}, int{c.month}, int{c.day},
                             int{c.hour}, int{c.minute}, int{c.second});
}

QDateTime DateTimeOf(const ScreenClock& c) {
    // The check comes first: an impossible clock gives a default QDateTime, which is invalid, and
    // its fields never reach QDate and QTime.
    if (!IsPossible(c))
        return {};
    return QDateTime(QDate(c.year, c.month, c.day), QTime(c.hour, c.minute, c.second), Qt::UTC);
}
