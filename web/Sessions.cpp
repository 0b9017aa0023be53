/*
 * Holds the sessions in memory, keyed by id, so they end with the process. Use renews a session's
 * time and removes it if it has expired, while DropExpired and Follow sweep the whole store
 * through EndWhere. Each removal is told through Ended, after the session has left the hash.
 */
#include "web/Sessions.h"

#include "web/Secrets.h"

namespace {

constexpr int kIdBytes = 16; // 128 bits
constexpr int kTokenBytes = 16;

} // namespace

SessionStore::SessionStore(std::chrono::seconds idle, Clock clock)
    : m_idle(idle), m_clock(std::move(clock)) {}

QByteArray SessionStore::Open(const QString& user, Role role) {
    // Sweeps out sessions whose browser never came back, which Use would not meet.
    DropExpired();
    const QByteArray id = secrets::RandomHex(kIdBytes);
    m_sessions.insert(id, Session{user, role, secrets::RandomHex(kTokenBytes), m_clock()});
    return id;
}

bool SessionStore::Expired(const Session& session) const {
    // Strictly more than the limit: with 600 s, a session last used exactly 600 s ago still
    // counts.
    return m_clock() - session.lastUsed > m_idle;
}

const SessionStore::Session* SessionStore::Use(const QByteArray& id) {
    const auto it = m_sessions.find(id);
    if (it == m_sessions.end())
        return nullptr;
    if (Expired(*it)) {
        m_sessions.erase(it);
        emit Ended(id);
        return nullptr;
    }
    it->lastUsed = m_clock();
    // Points into the hash, so it holds only until a session is added or removed.
    return &*it;
}

bool SessionStore::Live(const QByteArray& id) const {
    const auto it = m_sessions.find(id);
    // An expired session is reported as not live but stays stored until Use or a sweep removes it.
    return it != m_sessions.end() && !Expired(*it);
}

void SessionStore::Close(const QByteArray& id) {
    if (m_sessions.remove(id))
        emit Ended(id);
}

void SessionStore::DropExpired() {
    EndWhere([this](const Session& session) { return Expired(session); });
}

void SessionStore::Follow(const UsersFile& users) {
    EndWhere([&](const Session& session) {
        const User* user = users.Find(session.user);
        return !user || user->role != session.role;
    });
}

void SessionStore::EndWhere(const std::function<bool(const Session&)>& ends) {
    QList<QByteArray> ended;
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (ends(*it)) {
            ended << it.key();
            it = m_sessions.erase(it);
        } else {
            ++it;
        }
    }
    // Told once the store is whole again: a listener may look at it.
    for (const QByteArray& id : ended)
        emit Ended(id);
}
