#include "agent/ClockAlarms.h"

class ClockAlarms::Part final : public AgentClock {
public:
    explicit Part(ClockAlarms& owner) : m_owner(owner) {}

    QDateTime Now() const override { return m_owner.m_clock.Now(); }
    void SetAlarm(const QDateTime& when) override {
        m_when = when;
        m_owner.Rearm();
    }

    QDateTime m_when;

    void Ring() { emit Alarm(); }

private:
    ClockAlarms& m_owner;
};

ClockAlarms::ClockAlarms(AgentClock& clock) : m_clock(clock) {
    connect(&m_clock, &AgentClock::Alarm, this, &ClockAlarms::Ring);
}

ClockAlarms::~ClockAlarms() = default;

AgentClock& ClockAlarms::Add() {
    m_parts.push_back(std::make_unique<Part>(*this));
    return *m_parts.back();
}

void ClockAlarms::Rearm() {
    QDateTime earliest;
    for (const auto& part : m_parts)
        if (part->m_when.isValid() && (!earliest.isValid() || part->m_when < earliest))
            earliest = part->m_when;
    m_clock.SetAlarm(earliest);
}

void ClockAlarms::Ring() {
    // Each due alarm is cleared before any rings, so that one set again while ringing stays.
    const QDateTime now = m_clock.Now();
    std::vector<Part*> due;
    for (const auto& part : m_parts)
        if (part->m_when.isValid() && part->m_when <= now) {
            part->m_when = {};
            due.push_back(part.get());
        }
    Rearm();
    for (Part* part : due)
        part->Ring();
}
