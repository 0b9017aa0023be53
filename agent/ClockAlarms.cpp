#include "agent/ClockAlarms.h"

class ClockAlarms::Part final : public AgentClock {
public:
    explicit Part(ClockAlarms& owner) : m_owner(owner) {}

    QDateTime Now() const override { return m_owner.m_clock.Now(); }
    void SetAlarm(const QDateTime& at) override {
        when = at;
        m_owner.Rearm();
    }
    void Ring() { emit Alarm(); }

    QDateTime when; // of its alarm; invalid: none

private:
    ClockAlarms& m_owner;
};

ClockAlarms::ClockAlarms(AgentClock& clock) : m_clock(clock) {
    connect(&m_clock, &AgentClock::Alarm, this, &ClockAlarms::Ring);
    // A move of the wall clock concerns every alarm's user.
    connect(&m_clock, &AgentClock::Moved, this, [this](qint64 seconds) {
        for (const auto& part : m_parts)
            emit part->Moved(seconds);
    });
}

ClockAlarms::~ClockAlarms() = default;

AgentClock& ClockAlarms::Add() {
    m_parts.push_back(std::make_unique<Part>(*this));
    return *m_parts.back();
}

void ClockAlarms::Rearm() {
    QDateTime earliest;
    for (const auto& part : m_parts)
        if (part->when.isValid() && (!earliest.isValid() || part->when < earliest))
            earliest = part->when;
    m_clock.SetAlarm(earliest);
}

void ClockAlarms::Ring() {
    // Each due alarm is cleared before any rings, so that one set again while ringing stays.
    const QDateTime now = m_clock.Now();
    std::vector<Part*> due;
    for (const auto& part : m_parts)
        if (part->when.isValid() && part->when <= now) {
            part->when = {};
            due.push_back(part.get());
        }
    Rearm();
    for (Part* part : due)
        part->Ring();
}
