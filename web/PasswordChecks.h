#pragma once

#include <QByteArray>
#include <QObject>
#include <QThreadPool>

#include <functional>

// Passwords checked off the event loop, so that the console goes on answering while an Argon2id
// check takes its tenth of a second and 64 MiB: a few on threads at once, a bounded number
// waiting, so that a flood of logins cannot take the machine's memory.
class PasswordChecks final : public QObject {
public:
    using Verify = std::function<bool(const QByteArray& hash, const QByteArray& password)>;
    static constexpr int kAtOnce = 2;
    static constexpr int kMostWaiting = 16; // those on a thread included

    explicit PasswordChecks(Verify verify);
    ~PasswordChecks() override;

    // Checks `password` against `hash` (empty: an account that does not exist, which takes as
    // long and never matches) and gives the result to `done` on this object's thread. False,
    // and `done` never called, when kMostWaiting checks are waiting already.
    bool Start(const QByteArray& hash, const QByteArray& password, std::function<void(bool)> done);

private:
    Verify m_verify;
    QThreadPool m_pool;
    int m_waiting = 0;
};
