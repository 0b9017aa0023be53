#pragma once

#include "agent/AgentClock.h"

#include <memory>
#include <vector>

// Several alarms on one agent clock: each user takes a clock of its own, on the same time, whose
// one alarm is its own; the clock under them is set for the earliest of them, and tells each a
// move of the wall clock.
class ClockAlarms final : public QObject {
    Q_OBJECT
public:
    explicit ClockAlarms(AgentClock& clock);
    ~ClockAlarms() override;

    // A clock of the same time with an alarm apart from the others'; it lives as long as this.
    AgentClock& Add();

private:
    class Part;

    void Rearm();
    void Ring();

    AgentClock& m_clock;
    std::vector<std::unique_ptr<Part>> m_parts;
};
