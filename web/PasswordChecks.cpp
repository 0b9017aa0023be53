#include "web/PasswordChecks.h"

#include "web/Secrets.h"

PasswordChecks::PasswordChecks(Verify verify) : m_verify(std::move(verify)) {
    m_pool.setMaxThreadCount(kAtOnce);
}

PasswordChecks::~PasswordChecks() {
    // No check may come back to an object that is gone; the answers of those waiting are
    // dropped with this object's events.
    m_pool.clear();
    m_pool.waitForDone();
}

bool PasswordChecks::Start(const QByteArray& hash, const QByteArray& password,
                           std::function<void(bool)> done) {
    if (m_waiting >= kMostWaiting)
        return false;
    ++m_waiting;
    m_pool.start([this, hash, password, done = std::move(done)]() mutable {
        bool matches = false;
        if (hash.isEmpty())
            secrets::VerifyNobody(password);
        else
            matches = m_verify(hash, password);
        QMetaObject::invokeMethod(
            this,
            [this, matches, done = std::move(done)] {
                --m_waiting;
                done(matches);
            },
            Qt::QueuedConnection);
    });
    return true;
}
