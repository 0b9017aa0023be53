/*
 * Turns a schedule message and its lists, which may arrive in either order, into a running
 * schedule. TakeSchedule and TakeList both end in TryWaiting, which hands a complete set to
 * Accept; Start brings the stored set there too. Accept saves it, works out what is due and
 * announces it. From then on the clock's alarm and its moves lead to Evaluate, which speaks up
 * when the due entry has changed. A waiting schedule leaves the one in force untouched until its
 * last list is in.
 */
#include "agent/ScheduleRunner.h"

#include "agent/Log.h"
#include "fleet/ListDigest.h"
#include "platform/MessageText.h"
#include "res/Strings.h"

ScheduleRunner::ScheduleRunner(const QString& stateFolder, const QString& name,
                               const QTimeZone& zone, AgentClock& clock)
    : m_zone(zone), m_clock(clock), m_store(stateFolder, name) {
    connect(&m_clock, &AgentClock::Alarm, this, [this] { Evaluate(false); });
    connect(&m_clock, &AgentClock::Moved, this, [this, name](qint64 seconds) {
        if (!m_held)
            return;
        agentlog::Say(QString::asprintf(str::kAgentClockMoved, qUtf8Printable(name), seconds));
        Evaluate(false);
    });
}

void ScheduleRunner::Start() {
    if (std::optional<HeldSchedule> held = m_store.Load())
        Accept(std::move(*held));
}

ListStamp ScheduleRunner::Stamp() const {
    return m_held ? m_held->message.stamp : ListStamp{};
}

ScheduleRunner::Taken ScheduleRunner::TakeSchedule(const QByteArray& payload,
                                                   const ListStamp& newest, QString& why) {
    if (payload.isEmpty())
        return Taken::Same; // a retained schedule cleared: a list took its place
    const std::optional<ScheduleMessage> message = ReadScheduleMessage(payload);
    if (!message) {
        why = Text(str::kAgentBadSchedule);
        return Taken::Unusable;
    }
    // Compared with the waiting schedule too, so that a repeat while lists are still coming does
    // not start over.
    if ((m_held && m_held->message == *message) || (m_waiting && *m_waiting == *message))
        return Taken::Same;
    if (message->stamp.IsOlderThan(newest)) {
        why =
            QString::asprintf(str::kAgentOlderSchedule,
                              qUtf8Printable(message->stamp.published.toString(Qt::ISODateWithMs)),
                              qUtf8Printable(newest.published.toString(Qt::ISODateWithMs)));
        return Taken::Older;
    }
    std::vector<schedule::Mistake> mistakes;
    const schedule::Schedule parsed = schedule::Parse(message->text, mistakes);
    if (!mistakes.empty()) {
        why = QString::asprintf(str::kAgentScheduleMistake, mistakes.front().line,
                                qUtf8Printable(mistakes.front().what));
        return Taken::Unusable;
    }
    // An empty name stands for no list and needs none; any other must have a digest in the
    // message, because Tell looks it up with at(), which throws when it is missing.
    std::vector<QString> named{parsed.defaultList};
    for (const schedule::Entry& entry : parsed.entries)
        named.push_back(entry.list);
    for (const QString& list : named)
        if (!list.isEmpty() && !message->lists.count(list)) {
            why = QString::asprintf(str::kAgentScheduleNoList, qUtf8Printable(list));
            return Taken::Unusable;
        }
    // Takes the place of a schedule still waiting. TryWaiting clears m_waiting once the set is
    // complete, which is how the result below is told; directly connected slots have by then
    // already heard Started.
    m_waiting = *message;
    TryWaiting();
    return m_waiting ? Taken::Waiting : Taken::InForce;
}

void ScheduleRunner::TakeList(const QString& digest, const QByteArray& qsd) {
    if (qsd.isEmpty() || m_lists.count(digest) || ListDigest(qsd) != digest)
        return; // cleared, known, or not what its topic says
    // m_listBytes is the total size of m_lists, so the two must change and be cleared together.
    if (m_listBytes + qsd.size() > kMaxScheduleListsBytes)
        return; // more than any schedule of this screen needs: not for it
    m_listBytes += qsd.size();
    m_lists[digest] = qsd;
    TryWaiting();
}

void ScheduleRunner::TryWaiting() {
    if (!m_waiting)
        return;
    // Built apart from the members, so that a missing list returns with nothing changed. Lists are
    // keyed by digest: two names with the same digest share one copy.
    HeldSchedule held{*m_waiting, {}};
    for (const auto& [name, digest] : m_waiting->lists) {
        // A list the schedule in force holds need not come again.
        if (const auto it = m_lists.find(digest); it != m_lists.end())
            held.lists[digest] = it->second;
        else if (m_held && m_held->lists.count(digest))
            held.lists[digest] = m_held->lists.at(digest);
        else
            return;
    }
    m_waiting.reset();
    Accept(std::move(held));
}

void ScheduleRunner::Accept(HeldSchedule held) {
    // A failed save is only logged: the schedule runs all the same, but may not be there after a
    // restart.
    if (!m_store.Save(held))
        agentlog::Say(WithPath(str::kAgentStateNotSaved, QFile::encodeName(m_store.Path())));
    std::vector<schedule::Mistake> mistakes;
    // Parsed before the move below empties `held`.
    m_schedule = schedule::Parse(held.message.text, mistakes);
    m_held = std::move(held);
    m_lists.clear();
    m_listBytes = 0;
    // What is due is known before the schedule is said to be in force.
    LookAhead();
    emit Started();
    Tell();
}

// Forgets the stored copy as well, or the next Start would bring the schedule back. m_schedule may
// stay, as Evaluate does nothing without m_held.
void ScheduleRunner::End() {
    m_held.reset();
    m_waiting.reset();
    m_lists.clear();
    m_listBytes = 0;
    m_due = {};
    m_clock.SetAlarm({});
    if (!m_store.Remove())
        agentlog::Say(WithPath(str::kAgentStateNotSaved, QFile::encodeName(m_store.Path())));
}

void ScheduleRunner::Evaluate(bool always) {
    if (m_held && (LookAhead() || always))
        Tell();
}

// Sets the alarm again even when nothing changed; otherwise a ring that finds the same entry due
// would be the last. With nothing ahead at 10:00 on Monday, it next rings at 10:00 on Tuesday.
bool ScheduleRunner::LookAhead() {
    const QDateTime now = m_clock.Now();
    const schedule::Outlook outlook = schedule::Look(m_schedule, now, m_zone);
    // With nothing ahead the alarm still rings once a day, so that a step of the clock back
    // into an earlier window is seen.
    m_clock.SetAlarm(outlook.nextAt.isValid() ? outlook.nextAt : now.addDays(1));
    const bool changed = outlook.now != m_due;
    m_due = outlook.now;
    return changed;
}

void ScheduleRunner::Tell() {
    if (m_due.list.isEmpty())
        return emit NothingDue();
    // From the list's name to its digest, then from the digest to its data.
    emit Due({m_held->message.stamp, m_held->lists.at(m_held->message.lists.at(m_due.list))});
}
