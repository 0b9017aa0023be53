/*
 * Reloads the accounts on each change of the file and passes them on to the sessions, or reports
 * why it could not.
 */
#include "web/UsersWatch.h"

UsersWatch::UsersWatch(const QString& path, UsersFile& users, SessionStore& sessions,
                       std::function<void(const QString&)> say)
    : m_users(users), m_sessions(sessions), m_say(std::move(say)), m_watcher({path}) {
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &UsersWatch::Reload);
}

void UsersWatch::Reload(const QString& path) {
    UsersFile fresh;
    QString why;
    if (fresh.Load(path, why)) {
        // Assigned in place, so whoever refers to this UsersFile sees the new accounts; Follow
        // must come after, as it compares against them.
        m_users = std::move(fresh);
        m_sessions.Follow(m_users);
    } else {
        m_say(why);
    }
    // The file is replaced whole: the new one is watched again.
    if (!m_watcher.files().contains(path))
        m_watcher.addPath(path);
}
