#pragma once

#include "agent/AgentClock.h"
#include "agent/ScheduleStore.h"
#include "fleet/ListMessage.h"
#include "tools/ScheduleDue.h"

#include <QObject>
#include <QTimeZone>

#include <optional>

// The schedule an agent runs for its screen: it takes the schedule and its lists from their
// topics, keeps them on disk, and says which list is due whenever that changes: on start, at
// each boundary (an alarm at the next one the evaluator finds, in the agent's time zone) and
// after the wall clock moved. A new schedule is taken once every list it names is in; until
// then the one before stays in force.
class ScheduleRunner final : public QObject {
    Q_OBJECT
public:
    enum class Taken {
        InForce, // the new schedule runs
        Waiting, // for some of its lists
        Same,    // the schedule in force or waiting, again (a reconnect)
        Older,   // published before the newest list or schedule the screen took
        Unusable // no schedule message, or its text has a mistake or names a list it lacks
    };

    // On `clock`, whose alarm is the runner's own (ClockAlarms::Add).
    ScheduleRunner(const QString& stateFolder, const QString& name, const QTimeZone& zone,
                   AgentClock& clock);

    // Runs the schedule kept from before, if there is one.
    void Start();
    // The message of the schedule topic; `newest` is the stamp of the newest the screen took.
    // `why` says what was wrong with an unusable one.
    Taken TakeSchedule(const QByteArray& payload, const ListStamp& newest, QString& why);
    // A list of the schedule topic's lists, by the digest its topic names.
    void TakeList(const QString& digest, const QByteArray& qsd);
    // A newer list ends the schedule: the screen follows its lists again.
    void End();

    bool IsRunning() const { return m_held.has_value(); }
    // Of the schedule in force (none when there is none).
    ListStamp Stamp() const;
    const schedule::Due& DueNow() const { return m_due; }
    const QTimeZone& Zone() const { return m_zone; }

signals:
    // A new schedule is in force.
    void Started();
    // `list` (stamped as its schedule) is due now; also after a start, whether or not it
    // changed, so that a screen left with another list gets this one.
    void Due(const ListMessage& list);
    // What is due changed to nothing (no entry, no default): the screen keeps what it has.
    void NothingDue();

private:
    void Accept(HeldSchedule held);
    void TryWaiting();
    // What is due now, said when it changed or `always`.
    void Evaluate(bool always);
    // Works out what is due now and sets the alarm at the next change; true when it changed.
    bool LookAhead();
    // Says what is due.
    void Tell();

    QTimeZone m_zone;
    AgentClock& m_clock;
    ScheduleStore m_store;
    std::optional<HeldSchedule> m_held;
    schedule::Schedule m_schedule;
    schedule::Due m_due;
    std::optional<ScheduleMessage> m_waiting;
    std::map<QString, QByteArray> m_lists; // lists come before or after their schedule
    qint64 m_listBytes = 0;
};
