#pragma once

#include "web/Sessions.h"
#include "web/Users.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <functional>

// The users file followed as it changes: an account added or changed with --add-user counts
// from its next login, no restart, and the sessions of an account removed or given another
// role end at once. A file that cannot be read leaves the accounts as they were.
class UsersWatch final : public QObject {
public:
    UsersWatch(const QString& path, UsersFile& users, SessionStore& sessions,
               std::function<void(const QString&)> say);

private:
    void Reload(const QString& path);

    UsersFile& m_users;
    SessionStore& m_sessions;
    std::function<void(const QString&)> m_say;
    QFileSystemWatcher m_watcher;
};
