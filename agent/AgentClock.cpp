#include "agent/AgentClock.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A timer runs on the monotonic clock: the wall clock is looked at again at least this often,
// so that a step of it (NTP, a suspend) delays the alarm by no more.
constexpr qint64 kLookAgainMs = 60 * 1000;

// Less than this between the two clocks is a timer's lateness, not a move of the wall clock.
constexpr qint64 kMovedMs = 2000;

} // namespace

SystemClock::SystemClock() {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SystemClock::Wait);
    m_steady.start();
    m_offset = Offset();
}

QDateTime SystemClock::Now() const {
    return QDateTime::currentDateTimeUtc();
}

void SystemClock::SetAlarm(const QDateTime& when) {
    m_when = when;
    m_timer.stop();
    if (when.isValid())
        m_timer.start(0);
}

qint64 SystemClock::Offset() const {
    return Now().toMSecsSinceEpoch() - m_steady.elapsed();
}

void SystemClock::Wait() {
    const qint64 offset = Offset();
    const qint64 moved = offset - m_offset;
    m_offset = offset;
    if (std::llabs(moved) >= kMovedMs)
        emit Moved(moved / 1000);
    const qint64 left = Now().msecsTo(m_when);
    if (!m_when.isValid())
        return; // the alarm was cleared by who heard of the move
    if (left > 0)
        return m_timer.start(std::min(left, kLookAgainMs));
    m_when = {};
    emit Alarm();
}
