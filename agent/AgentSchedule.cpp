// The agent's side of a schedule: what it takes from the schedule's topic, and what it says of
// the schedule in force (the runner, agent/ScheduleRunner, says what is due when).
#include "agent/Agent.h"

#include "agent/Log.h"
#include "res/Strings.h"

void Agent::TakeSchedule(const QByteArray& payload) {
    QString why;
    const ScheduleRunner::Taken taken = m_schedule.TakeSchedule(payload, m_held.stamp, why);
    if (taken == ScheduleRunner::Taken::Older || taken == ScheduleRunner::Taken::Unusable) {
        m_status.failed.clear();
        Report("schedule", ScreenStatus::kRefused, why);
    }
}

void Agent::StartSchedule() {
    const ListStamp stamp = m_schedule.Stamp();
    agentlog::Say(QString::asprintf(str::kAgentScheduleInForce,
                                    qUtf8Printable(m_options.name.Text()),
                                    qUtf8Printable(stamp.published.toString(Qt::ISODateWithMs))));
    // The schedule is the newest word the screen took: an older list is refused after it.
    if (!m_held.stamp.IsSet() || m_held.stamp.IsOlderThan(stamp)) {
        HeldList held = m_held;
        held.stamp = stamp;
        Hold(held);
    }
    ShowSchedule();
    m_status.failed.clear();
    Report("schedule", ScreenStatus::kDone);
}

void Agent::ShowSchedule() {
    ScreenStatus::Schedule& shown = m_status.schedule;
    shown = {};
    if (m_schedule.IsRunning()) {
        shown.stamp = m_schedule.Stamp();
        shown.zone = QString::fromUtf8(m_schedule.Zone().id());
        shown.list = m_schedule.DueNow().list;
        shown.line = m_schedule.DueNow().line;
    }
    PublishStatus();
}
