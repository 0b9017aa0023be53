#include "web/Sessions.h"

#include "web/Secrets.h"

namespace {

constexpr int kIdBytes = 16; // 128 bits
constexpr int kTokenBytes = 16;

} // namespace

SessionStore::SessionStore(std::chrono::seconds idle, Clock clock)
    : m_idle(idle), m_clock(std::move(clock)) {}

QByteArray SessionStore::Open(const QString& user, Role role) {
    DropExpired();
    const QByteArray id = secrets::RandomHex(kIdBytes);
    m_sessions.insert(id, Session{user, role, secrets::RandomHex(kTokenBytes), m_clock()});
    return id;
}

const SessionStore::Session* SessionStore::Use(const QByteArray& id) {
    const auto it = m_sessions.find(id);
    if (it == m_sessions.end())
        return nullptr;
    const auto now = m_clock();
    if (now - it->lastUsed > m_idle) {
        m_sessions.erase(it);
        return nullptr;
    }
    it->lastUsed = now;
    return &*it;
}

void SessionStore::Close(const QByteArray& id) {
    m_sessions.remove(id);
}

void SessionStore::DropExpired() {
    const auto now = m_clock();
    for (auto it = m_sessions.begin(); it != m_sessions.end();)
        it = now - it->lastUsed > m_idle ? m_sessions.erase(it) : std::next(it);
}
