#pragma once

#include "agent/AgentClock.h"

#include <QTimer>

// The agent's clock as a test moves it: the time stands until Advance, which rings a due alarm.
class ControlledClock final : public AgentClock {
public:
    QDateTime now = QDateTime::fromString(QStringLiteral("2027-01-20T08:00:00Z"), Qt::ISODate);

    QDateTime Now() const override { return now; }
    void SetAlarm(const QDateTime& when) override {
        m_when = when;
        // Due already: from the event loop, as the system's clock rings.
        if (when.isValid() && when <= now)
            QTimer::singleShot(0, this, [this] { Ring(); });
    }
    void Advance(int seconds) {
        now = now.addSecs(seconds);
        Ring();
    }
    // The wall clock alone steps by `seconds`, and the clock tells of it as the system's does.
    void Jump(int seconds) {
        now = now.addSecs(seconds);
        emit Moved(seconds);
        Ring();
    }
    const QDateTime& AlarmAt() const { return m_when; }

private:
    void Ring() {
        if (!m_when.isValid() || m_when > now)
            return;
        m_when = {};
        emit Alarm();
    }

    QDateTime m_when;
};
