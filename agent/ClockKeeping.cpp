#include "agent/ClockKeeping.h"

#include "agent/Log.h"
#include "comm/control/ScreenClock.h"
#include "res/Strings.h"

#include <algorithm>

namespace {

// How often the host's clock is looked at for a step back while nothing else happens.
constexpr int kLookMs = 60 * 1000;

} // namespace

ClockKeeping::ClockKeeping(IScreenControl& control, AgentClock& clock, std::uint16_t port,
                           std::uint16_t screen, const QTimeZone& zone, const QString& name)
    : m_control(control), m_watched(control), m_clock(clock), m_port(port), m_screen(screen),
      m_zone(zone), m_name(name) {
    m_watched.onCall = [this](bool answered) { Heard(answered); };
    m_try.setSingleShot(true);
    connect(&m_try, &QTimer::timeout, this, &ClockKeeping::Set);
    connect(&m_look, &QTimer::timeout, this, &ClockKeeping::LookForStep);
    connect(&m_clock, &AgentClock::Alarm, this, &ClockKeeping::Due);
}

void ClockKeeping::Start() {
    m_stopped = false;
    m_due = true;
    m_look.start(kLookMs);
    TrySoon(0);
}

void ClockKeeping::Stop() {
    m_stopped = true;
    m_try.stop();
    m_look.stop();
    m_clock.SetAlarm({});
}

void ClockKeeping::SetSending(bool sending) {
    m_sending = sending;
    // A try that came during the send was put off: it is made now, or, with the screen away,
    // at the next retry.
    if (!sending && m_due && (!m_away || !m_try.isActive()))
        TrySoon(m_away ? m_retrySeconds * 1000 : 0);
}

void ClockKeeping::Heard(bool answered) {
    LookForStep();
    if (!answered) {
        // Perhaps a hang-up or a power loss: the screen's clock is set again once it answers.
        m_due = true;
        if (!m_try.isActive())
            TrySoon(m_retrySeconds * 1000);
        return;
    }
    if (m_due) {
        // Answered: no need to wait for the next retry.
        m_away = false;
        m_retrySeconds = kRetryFirst;
        TrySoon(0);
    }
}

void ClockKeeping::TrySoon(int ms) {
    if (!m_stopped)
        m_try.start(ms);
}

void ClockKeeping::Set() {
    if (!m_due || m_stopped || m_sending)
        return; // a send under way: SetSending(false) brings it back
    const QDateTime now = m_clock.Now();
    const std::optional<ScreenClock> clock = ClockOf(now.toTimeZone(m_zone));
    if (!clock) {
        m_due = false;
        agentlog::Say(QString::asprintf(str::kAgentClockHostYear, qUtf8Printable(m_name),
                                        now.toTimeZone(m_zone).date().year()));
        return ArmDaily(now);
    }
    if (!m_control.OpenPort(m_port))
        return Unanswered();
    const bool set = m_control.SetClock(m_screen, *clock);
    const bool refused = !set && m_control.LastRefused();
    const std::string reason = m_control.LastError();
    m_control.ClosePort();
    if (!set && !refused)
        return Unanswered();
    m_due = false;
    m_away = false;
    m_retrySeconds = kRetryFirst;
    if (refused && !m_refused)
        agentlog::Say(
            QString::asprintf(str::kAgentClockRefused, qUtf8Printable(m_name), reason.c_str()));
    if (set) {
        m_lastSet = now;
        m_sinceSet.start();
    }
    m_refused = refused;
    ArmDaily(now);
    emit Changed();
}

void ClockKeeping::Unanswered() {
    // Not told: the list or message that finds the screen away says so, and the status shows
    // a clock not set.
    m_away = true;
    TrySoon(m_retrySeconds * 1000);
    m_retrySeconds = std::min(m_retrySeconds * 2, kRetryCap);
}

void ClockKeeping::ArmDaily(const QDateTime& from) {
    QDateTime next = from.addSecs(kDaySeconds);
    const QTimeZone::OffsetData change = m_zone.nextTransition(from);
    if (change.atUtc.isValid() && change.atUtc < next)
        next = change.atUtc;
    m_clock.SetAlarm(next);
}

void ClockKeeping::Due() {
    if (m_stopped)
        return;
    m_due = true;
    TrySoon(0);
}

void ClockKeeping::LookForStep() {
    if (!m_lastSet.isValid() || m_due || m_stopped)
        return;
    const qint64 passed = m_lastSet.msecsTo(m_clock.Now());
    if (passed < m_sinceSet.elapsed() - kStepBackMs)
        Due();
}
