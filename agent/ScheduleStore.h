#pragma once

#include "fleet/ScheduleMessage.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

// A schedule with every list it names, as the agent runs it.
struct HeldSchedule {
    ScheduleMessage message;
    std::map<QString, QByteArray> lists; // by digest: the data file's bytes
};

// Where an agent keeps the schedule it runs, so that it goes on through a broker outage and
// a restart: a folder a screen in the state folder (SITE%2FSCREEN.schedule) holding each list
// under its digest (DIGEST.qsd) and the schedule's message (`schedule`), each written whole.
// The lists go first and the schedule last, so that a kept schedule always has its lists.
class ScheduleStore {
public:
    ScheduleStore(const QString& folder, const QString& name);

    // The schedule kept; nothing when there is none or it cannot be used (a list missing or
    // not what its digest says, a damaged file).
    std::optional<HeldSchedule> Load() const;
    // False when a file could not be written; what was kept before then stays in force.
    bool Save(const HeldSchedule& held) const;
    // No schedule kept any more: the screen follows its lists again.
    bool Remove() const;
    const QString& Path() const { return m_folder; }

private:
    QString m_folder;
};
