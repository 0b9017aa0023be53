#pragma once

#include "web/Users.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

// The signed-in people: a random 128-bit id a session, given to the browser in its cookie, and
// a token of the session's own that every change must carry. A session unused for the idle
// time is gone.
class SessionStore final : public QObject {
    Q_OBJECT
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
    // Whether `id` is a session that has not expired, without using it: an open page that
    // only listens keeps no session alive.
    bool Live(const QByteArray& id) const;
    void Close(const QByteArray& id);
    // Ends the sessions that have been idle too long.
    void DropExpired();
    // Ends the sessions whose account `users` no longer has, or has with another role.
    void Follow(const UsersFile& users);
    int Count() const { return static_cast<int>(m_sessions.size()); }
    std::chrono::seconds Idle() const { return m_idle; }

signals:
    // A session is gone: logged out, expired or its account changed.
    void Ended(const QByteArray& id);

private:
    bool Expired(const Session& session) const;
    void EndWhere(const std::function<bool(const Session&)>& ends);

    std::chrono::seconds m_idle;
    Clock m_clock;
    QHash<QByteArray, Session> m_sessions;
};
