#pragma once

#include "agent/AgentClock.h"

#include <QPointer>
#include <QTimer>

#include <vector>

// The agent's clock as a test moves it: the time stands until Advance, which rings a due alarm
// of this clock and of every clock it made (Another: the same time, an alarm of its own).
class ControlledClock final : public AgentClock {
public:
    QDateTime now = QDateTime::fromString(QStringLiteral("2027-01-20T08:00:00Z"), Qt::ISODate);

    QDateTime Now() const override { return m_first ? m_first->now : now; }
    void SetAlarm(const QDateTime& when) override {
        m_when = when;
        // Due already: from the event loop, as the system's clock rings.
        if (when.isValid() && when <= Now())
            QTimer::singleShot(0, this, [this] { Ring(); });
    }
    std::unique_ptr<AgentClock> Another() const override {
        auto another = std::make_unique<ControlledClock>();
        ControlledClock& first = m_first ? *m_first : const_cast<ControlledClock&>(*this);
        another->m_first = &first;
        first.m_others.push_back(another.get());
        return another;
    }
    // The time goes on by `seconds`, the steady clock with it.
    void Advance(int seconds) {
        now = now.addSecs(seconds);
        RingAll();
    }
    // The wall clock alone steps by `seconds`, and the clocks tell of it as the system's do.
    void Jump(int seconds) {
        now = now.addSecs(seconds);
        for (AgentClock* clock : All())
            emit clock->Moved(seconds);
        RingAll();
    }
    const QDateTime& AlarmAt() const { return m_when; }
    // The alarm of the clock made last by Another; invalid when there is none.
    QDateTime OtherAlarmAt() const {
        return m_others.empty() || !m_others.back() ? QDateTime() : m_others.back()->m_when;
    }

private:
    std::vector<ControlledClock*> All() {
        std::vector<ControlledClock*> all{this};
        for (const QPointer<ControlledClock>& other : m_others)
            if (other)
                all.push_back(other);
        return all;
    }
    void RingAll() {
        for (ControlledClock* clock : All())
            clock->Ring();
    }
    void Ring() {
        if (!m_when.isValid() || m_when > Now())
            return;
        m_when = {};
        emit Alarm();
    }

    QDateTime m_when;
    ControlledClock* m_first = nullptr;
    std::vector<QPointer<ControlledClock>> m_others;
};
