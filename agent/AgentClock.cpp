#include "agent/AgentClock.h"

#include <algorithm>

namespace {

// A timer runs on the monotonic clock: the wall clock is looked at again at least this often,
// so that a step of it (NTP, a suspend) delays the alarm by no more.
constexpr qint64 kLookAgainMs = 60 * 1000;

} // namespace

SystemClock::SystemClock() {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SystemClock::Wait);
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

void SystemClock::Wait() {
    const qint64 left = Now().msecsTo(m_when);
    if (left > 0)
        return m_timer.start(std::min(left, kLookAgainMs));
    m_when = {};
    emit Alarm();
}
