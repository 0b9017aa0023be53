#pragma once

#include "agent/AgentClock.h"
#include "agent/WatchedControl.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimeZone>
#include <QTimer>

#include <cstdint>

// Keeps the screen's clock on the local time of the agent's zone: sets it when the agent
// first reaches the screen, again when the screen answers after a call it left unanswered (a
// hang-up, a power loss), once a day, at a change of the zone's offset (daylight-saving time)
// and after the host's clock is stepped back. A set the screen cannot take yet is tried again,
// waiting twice as long each time up to a cap, until the screen answers; a screen that refuses
// the clock (an older one without it) is told once and asked again at the next daily time.
// Nothing is set while a list is being sent: the set waits for its end.
class ClockKeeping final : public QObject {
    Q_OBJECT
public:
    // Seconds before the first retry of a set the screen did not answer, and the most a retry
    // waits.
    static constexpr int kRetryFirst = 1;
    static constexpr int kRetryCap = 60;
    static constexpr int kDaySeconds = 24 * 60 * 60;
    // A step back of the host's clock by more than this sets the screen again at once; a
    // smaller one only puts the daily set off by as much.
    static constexpr qint64 kStepBackMs = 5 * 60 * 1000;

    // The clock of `screen` behind `port`, on `control`; `clock`'s alarm is this keeper's own.
    ClockKeeping(IScreenControl& control, AgentClock& clock, std::uint16_t port,
                 std::uint16_t screen, const QTimeZone& zone, const QString& name);

    // The control the rest of the agent's work goes through, so that the keeper hears whether
    // the screen answers it.
    IScreenControl& Watched() { return m_watched; }

    // Sets the clock as soon as the screen answers.
    void Start();
    // Sets nothing more: the agent is about to stop.
    void Stop();
    // A list is being sent (true) or no longer: a set waits for the end of the send.
    void SetSending(bool sending);

    // When the clock was last set (UTC), invalid before; whether the screen refused it last.
    const QDateTime& LastSet() const { return m_lastSet; }
    bool Refused() const { return m_refused; }

signals:
    // LastSet or Refused changed.
    void Changed();

private:
    void Heard(bool answered);
    void TrySoon(int ms);
    void Set();
    void Unanswered();
    // The next daily set from `from`, earlier when the zone's offset changes before it.
    void ArmDaily(const QDateTime& from);
    void Due();
    void LookForStep();

    IScreenControl& m_control;
    WatchedControl m_watched;
    AgentClock& m_clock;
    std::uint16_t m_port;
    std::uint16_t m_screen;
    QTimeZone m_zone;
    QString m_name;

    QDateTime m_lastSet;
    QElapsedTimer m_sinceSet; // the steady time since m_lastSet, which no step moves
    bool m_refused = false;
    bool m_due = false;  // a set is owed
    bool m_away = false; // the screen left the last set unanswered
    bool m_sending = false;
    bool m_stopped = true;
    int m_retrySeconds = kRetryFirst;
    QTimer m_try;
    QTimer m_look; // looks at the host's clock for a step back while the agent is idle
};
