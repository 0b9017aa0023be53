#pragma once

#include "web/Users.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <chrono>
#include <functional>

// The signed-in people: a random 128-bit id a session, given to the browser in its cookie, and
// a token of the session's own that every change must carry. A session unused for the idle
// time is gone.
class SessionStore {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    struct Session {
        QString user;
        Role role = Role::Viewer;
        QByteArray csrf;
        std::chrono::steady_clock::time_point lastUsed;
    };

    explicit SessionStore(std::chrono::seconds idle, Clock clock = std::chrono::steady_clock::now);

    // The new session's id.
    QByteArray Open(const QString& user, Role role);
    // The session of `id`, now used again; nothing when there is none or it has expired.
    const Session* Use(const QByteArray& id);
    void Close(const QByteArray& id);
    int Count() const { return static_cast<int>(m_sessions.size()); }

private:
    void DropExpired();

    std::chrono::seconds m_idle;
    Clock m_clock;
    QHash<QByteArray, Session> m_sessions;
};
