#pragma once

#include <QDateTime>
#include <QString>

// When the live message on the screen is to come down, kept across restarts so that an agent
// started again still takes it down on time: one small file a screen in the state folder
// (the time in UTC), removed once there is nothing to take down.
class TakeDownStore {
public:
    // The file for screen `name` (SITE/SCREEN) in `folder`.
    TakeDownStore(const QString& folder, const QString& name);

    // The time kept; invalid when there is none (or the file is not a time).
    QDateTime Load() const;
    // Keeps `when`, or removes the file for an invalid time; false when that failed.
    bool Save(const QDateTime& when) const;
    const QString& Path() const { return m_path; }

private:
    QString m_path;
};
